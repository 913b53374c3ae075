// The drive kept in the browser between visits: the image in IndexedDB, under this page's origin.
const NAME = "dosdiensten-lab";

function open() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(NAME, 1);
    request.onupgradeneeded = () => request.result.createObjectStore("drives");
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

async function within(mode, act) {
  const db = await open();
  return new Promise((resolve, reject) => {
    const transaction = db.transaction("drives", mode);
    const request = act(transaction.objectStore("drives"));
    transaction.oncomplete = () => { db.close(); resolve(request.result); };
    transaction.onerror = () => { db.close(); reject(transaction.error); };
  });
}

// The kept image, or null when there is none (or storage is not allowed here).
export async function loadDisk() {
  try {
    const kept = await within("readonly", (store) => store.get("C"));
    return kept instanceof Uint8Array ? kept : kept ? new Uint8Array(kept) : null;
  } catch {
    return null;
  }
}

export async function saveDisk(bytes) {
  try {
    await within("readwrite", (store) => store.put(bytes, "C"));
  } catch {
    // Storage refused (a private window, a full quota): the drive lasts for this visit only.
  }
}
