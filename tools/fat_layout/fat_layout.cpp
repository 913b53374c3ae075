// fat-layout: a FAT volume's layout as it lies on a disk image or a device: the boot sector's
// parameters, where the FATs, the root directory and the clusters lie, and every directory's
// entries with their raw fields and the chain of clusters of each, read with the volume code of
// dosdiensten and never written.
#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dosdiensten/fat/block_store.h"
#include "dosdiensten/fat/boot_sector.h"
#include "dosdiensten/fat/directory_entry.h"
#include "dosdiensten/fat/volume.h"
#include "dosdiensten/pc.h"

namespace {

// Opens a disk image or device for reading, has fat::Volume work out the layout, and prints the
// boot sector and then the directory tree. main must open store and then volume before any
// printing, since the helpers use both as globals. Raw sectors come from store, while FAT entries
// come through volume. PrintDirectory turns a directory into a list of sectors, prints its entries
// with the help of Chain, and then calls itself for the subdirectories. Damaged volumes are
// expected: bad chains and repeated directories are reported in the output and the walk goes on.
class ReadOnlyStore final : public fat::BlockStore {
public:
    // Each way to fail is a system call that sets errno, which main prints right after a false
    // result.
    bool Open(const char* path) {
        fd_ = open(path, O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            return false;
        struct stat status;
        if (fstat(fd_, &status) != 0)
            return false;
        uint64_t bytes = static_cast<uint64_t>(status.st_size);
        // A block device reports an st_size of 0, so its size has to come from the driver.
        if (S_ISBLK(status.st_mode) && ioctl(fd_, BLKGETSIZE64, &bytes) != 0)
            return false;
        // An incomplete sector at the end is dropped by the division, and a size beyond 32-bit
        // sector numbers is cut to the highest count that fits.
        sectors_ = static_cast<uint32_t>(bytes / fat::kSectorBytes > 0xFFFFFFFF ? 0xFFFFFFFF : bytes / fat::kSectorBytes);
        return true;
    }
    uint32_t SectorCount() const override { return sectors_; }
    uint16_t Read(uint32_t sector, uint8_t (&data)[fat::kSectorBytes]) override {
        if (sector >= sectors_)
            return msdos::kSectorNotFound;
        // The sector is widened before the multiplication; in 32 bits the offset would wrap on
        // large images. A short read counts as a read fault, so data is never passed on half
        // filled.
        ssize_t got = pread(fd_, data, fat::kSectorBytes, static_cast<off_t>(sector) * fat::kSectorBytes);
        return got == static_cast<ssize_t>(fat::kSectorBytes) ? 0 : msdos::kReadFault;
    }
    // Refuses every write, so the image stays as it is whatever the volume code asks for.
    uint16_t Write(uint32_t, const uint8_t (&)[fat::kSectorBytes]) override { return msdos::kWriteProtected; }
    uint16_t Flush() override { return 0; }

private:
    int fd_ = -1;
    uint32_t sectors_ = 0;
};

// Defined before volume, so it is destroyed after it: volume reads through this store.
ReadOnlyStore store;
std::unique_ptr<fat::Volume> volume;

const char* TypeName(fat::FatType type) {
    return type == fat::FatType::Fat12 ? "FAT12" : type == fat::FatType::Fat16 ? "FAT16" : "FAT32";
}

// The sector is read again because the layout holds derived values, while this prints the raw
// fields. If it can't be read, the whole section is left out.
void PrintBootSector(const fat::Layout& layout) {
    uint8_t bytes[fat::kSectorBytes];
    if (store.Read(layout.volumeStart, bytes) != 0)
        return;
    fat::BootSector boot;
    memcpy(&boot, bytes, sizeof boot);
    printf("Boot sector at sector %u (BIOS parameter block)\n", layout.volumeStart);
    // The text fields have no terminating zero; the precision in the format keeps printf inside
    // them.
    printf("  OEM name             \"%.8s\"\n", reinterpret_cast<const char*>(boot.oemName));
    printf("  bytes per sector     %u\n", boot.bytesPerSector);
    printf("  sectors per cluster  %u\n", boot.sectorsPerCluster);
    printf("  reserved sectors     %u\n", boot.reservedSectors);
    printf("  FAT copies           %u\n", boot.fatCount);
    printf("  root entries         %u\n", boot.rootEntries);
    printf("  total sectors (16)   %u\n", boot.totalSectors16);
    printf("  media byte           %02Xh\n", boot.media);
    printf("  sectors per FAT (16) %u\n", boot.fatSectors16);
    printf("  sectors per track    %u\n", boot.sectorsPerTrack);
    printf("  heads                %u\n", boot.heads);
    printf("  hidden sectors       %u\n", boot.hiddenSectors);
    printf("  total sectors (32)   %u\n", boot.totalSectors32);
    // On FAT12 and FAT16 these bytes belong to other fields, so they are shown for FAT32 only.
    if (layout.type == fat::FatType::Fat32) {
        printf("  sectors per FAT (32) %u\n", boot.fatSectors32);
        printf("  root cluster         %u\n", boot.rootCluster);
        printf("  FSInfo sector        %u\n", boot.fsInfoSector);
        printf("  backup boot sector   %u\n", boot.backupBootSector);
    }
    // The extended fields follow the parameter block, which is longer on FAT32. The serial number
    // is stored low byte first: 78 56 34 12 prints as 1234-5678.
    const uint8_t* tail = layout.type == fat::FatType::Fat32 ? bytes + 64 : bytes + 36;
    if (tail[2] == 0x29)
        printf("  serial number        %02X%02X-%02X%02X\n  label                \"%.11s\"\n  file system type     \"%.8s\"\n",
               tail[6], tail[5], tail[4], tail[3], reinterpret_cast<const char*>(tail + 7),
               reinterpret_cast<const char*>(tail + 18));
    printf("\n%s, %u clusters of %u sectors\n", TypeName(layout.type), layout.clusterCount, layout.sectorsPerCluster);
    printf("  FAT 1 at sector %u, %u sectors", layout.fatStart, layout.fatSectors);
    for (uint32_t copy = 1; copy < layout.fatCount; ++copy)
        printf("; FAT %u at sector %u", copy + 1, layout.fatStart + copy * layout.fatSectors);
    printf("\n");
    if (layout.type != fat::FatType::Fat32)
        printf("  root directory at sector %u, %u sectors (%u entries)\n", layout.rootStart, layout.rootSectors,
               layout.rootEntries);
    else
        printf("  root directory in cluster %u\n", layout.rootCluster);
    printf("  cluster 2 at sector %u\n", layout.dataStart);
    uint32_t free = 0;
    // Cluster numbers start at 2, so 100 clusters are numbers 2 to 101. An entry that can't be
    // read isn't counted as free.
    for (uint32_t cluster = 2; cluster < layout.clusterCount + 2; ++cluster) {
        msdos::Result<uint32_t> entry = volume->FatEntry(cluster);
        free += entry.Ok() && entry.Value() == 0;
    }
    printf("  free clusters        %u\n", free);
}

// The chain from a first cluster, as "2 3 4 end"; a fault where the chain goes wrong.
std::string Chain(uint32_t first, std::vector<uint32_t>* clusters = nullptr) {
    // An empty file has first cluster 0, which is no fault.
    if (first == 0)
        return "none";
    const fat::Layout& layout = volume->GetLayout();
    std::string text;
    uint32_t cluster = first;
    for (uint32_t steps = 0;; ++steps) {
        // Tested before the cluster is used, so clusters receives only numbers that lie on the
        // volume, even when the chain goes wrong later.
        if (cluster < 2 || cluster >= layout.clusterCount + 2)
            return text + std::to_string(cluster) + " (beyond the FAT)";
        // A chain without a repeat can't have more links than there are clusters. With 3 clusters,
        // 2 pointing to 3 and back gives "2 3 2 3 ... (a loop)".
        if (steps > layout.clusterCount)
            return text + "... (a loop)";
        text += std::to_string(cluster) + " ";
        if (clusters != nullptr)
            clusters->push_back(cluster);
        msdos::Result<uint32_t> next = volume->FatEntry(cluster);
        if (!next.Ok())
            return text + "(unreadable)";
        // End marks lie above the valid cluster numbers, so this has to come before the next
        // turn's range test, which would call them beyond the FAT.
        if (volume->IsEnd(next.Value()))
            return text + "end";
        if (next.Value() == 0)
            return text + "(a free cluster)";
        cluster = next.Value();
    }
}

std::string Attributes(uint8_t attributes) {
    // Tested first, as a long name part would otherwise show as a file with R, H, S and V set.
    if ((attributes & 0x3F) == fat::kLongNameAttributes)
        return "long name";
    std::string text;
    // Letter n stands for bit n: 21h gives "R----A".
    const char* letters = "RHSVDA";
    for (int bit = 0; bit < 6; ++bit)
        text += (attributes & (1 << bit)) != 0 ? letters[bit] : '-';
    return text;
}

// first 0 stands for the root directory. seen holds the first clusters of the subdirectories
// already reached and is shared by the whole recursion.
void PrintDirectory(const std::string& name, uint32_t first, std::set<uint32_t>& seen, int depth) {
    const fat::Layout& layout = volume->GetLayout();
    std::vector<uint32_t> sectors;
    printf("\nDirectory %s\n", name.c_str());
    // The root of FAT12 and FAT16 is a fixed run of sectors before the data area and has no chain.
    if (first == 0 && layout.type != fat::FatType::Fat32) {
        for (uint32_t i = 0; i < layout.rootSectors; ++i)
            sectors.push_back(layout.rootStart + i);
    } else {
        std::vector<uint32_t> clusters;
        std::string chain = Chain(first == 0 ? layout.rootCluster : first, &clusters);
        printf("  its clusters: %s\n", chain.c_str());
        // A broken chain still gives the clusters before the break, and their entries are shown.
        // Cluster 2 is the first of the data area: with dataStart 33 and 4 sectors a cluster,
        // cluster 5 starts at 33 + 3 * 4 = 45.
        for (uint32_t cluster : clusters)
            for (uint32_t i = 0; i < layout.sectorsPerCluster; ++i)
                sectors.push_back(layout.dataStart + (cluster - 2) * layout.sectorsPerCluster + i);
    }
    printf("  sector    slot  name          attr    time   date   cluster      size  chain\n");
    // Subdirectories wait here until this table is complete, so that their tables don't land in
    // the middle of it.
    std::vector<std::pair<std::string, uint32_t>> below;
    uint32_t index = 0;
    bool ended = false;
    for (uint32_t sector : sectors) {
        uint8_t bytes[fat::kSectorBytes];
        if (store.Read(sector, bytes) != 0) {
            printf("  sector %u cannot be read\n", sector);
            return;
        }
        for (uint32_t slot = 0; slot < fat::kEntriesPerSector && !ended; ++slot, ++index) {
            fat::DirectoryEntry entry;
            memcpy(&entry, bytes + slot * fat::kEntryBytes, sizeof entry);
            // What follows the end mark is leftover data, so ended stops the loop over the sectors
            // too.
            if (entry.name[0] == fat::kEndMark) {
                printf("  %-9u %4u  (end of the directory: 00h)\n", sector, slot);
                ended = true;
                break;
            }
            char shown[12];
            for (int i = 0; i < 11; ++i)
                shown[i] = entry.name[i] >= pc::kFirstPrintable && entry.name[i] < pc::kDelete
                               ? static_cast<char>(entry.name[i])
                               : '?';
            shown[11] = 0;
            // The mark has replaced the first character, so the name is shown from the second.
            // This comes before the long name test, because deleted long name parts carry the same
            // mark.
            if (entry.name[0] == fat::kDeletedMark) {
                printf("  %-9u %4u  %-12s  free (E5h)\n", sector, slot, shown + 1);
                continue;
            }
            uint32_t cluster = entry.Cluster(layout.type == fat::FatType::Fat32);
            if (fat::IsLongNamePart(entry)) {
                printf("  %-9u %4u  long name part %02Xh, checksum %02Xh\n", sector, slot, entry.name[0],
                       reinterpret_cast<const uint8_t*>(&entry)[fat::kLongNameChecksumOffset]);
                continue;
            }
            // Labels have no data, and the dot entries would repeat the chains of this directory
            // and its parent. The string from Chain lives until printf returns.
            printf("  %-9u %4u  %.8s %.3s  %s  %04Xh  %04Xh  %7u %9u  %s\n", sector, slot, shown, shown + 8,
                   Attributes(entry.attributes).c_str(), entry.writeTime, entry.writeDate, cluster, entry.size,
                   (entry.attributes & fat::kLongNameAttributes) == VolumeLabel || shown[0] == '.'
                       ? ""
                       : Chain(cluster).c_str());
            // "." and ".." lead back to this directory and its parent; following them would go
            // round in circles.
            if ((entry.attributes & Directory) != 0 && shown[0] != '.' && (entry.attributes & VolumeLabel) == 0)
                below.push_back({std::string(shown, 11), cluster});
        }
        if (ended)
            break;
    }
    for (const auto& [child, cluster] : below) {
        // child has exactly 11 characters, 8 of name and 3 of extension, padded with spaces:
        // "README  TXT" becomes README.TXT. A blank part gives npos, and npos + 1 wraps to 0,
        // which leaves it empty.
        std::string text = child.substr(0, child.find_last_not_of(' ', 7) + 1);
        std::string extension = child.substr(8);
        extension.erase(extension.find_last_not_of(' ') + 1);
        if (!extension.empty())
            text += "." + extension;
        std::string path = (name == "\\" ? "\\" : name + "\\") + text;
        // The range test comes first, so only valid clusters enter seen. insert tells in the same
        // step whether the cluster was there already, and depth limits the recursion.
        if (cluster < 2 || cluster >= layout.clusterCount + 2 || !seen.insert(cluster).second || depth > 32) {
            printf("\nDirectory %s: cluster %u is %s; not shown\n", path.c_str(), cluster,
                   cluster < 2 || cluster >= layout.clusterCount + 2 ? "beyond the FAT" : "shown already (a cycle)");
            continue;
        }
        PrintDirectory(path, cluster, seen, depth + 1);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        fprintf(stderr, "usage: fat-layout IMAGE[:N]\n  the layout of the FAT volume on a disk image or a device, "
                        "of partition N (1-4) when given\n");
        return 2;
    }
    std::string path = argv[1];
    uint8_t partition = 0;
    struct stat status;
    // The suffix counts only when no file has the whole name, so an image really called disk:1
    // still opens. Otherwise disk.img:2 becomes disk.img and partition 2; without a suffix
    // partition stays 0.
    if (stat(path.c_str(), &status) != 0 && path.size() > 2 && path[path.size() - 2] == ':' &&
        path.back() >= '1' && path.back() <= '4') {
        partition = static_cast<uint8_t>(path.back() - '0');
        path.resize(path.size() - 2);
    }
    if (!store.Open(path.c_str())) {
        fprintf(stderr, "fat-layout: %s: %s\n", path.c_str(), strerror(errno));
        return 1;
    }
    volume = std::make_unique<fat::Volume>();
    // The reason is printed with argv[1], so the message names the partition as it was typed.
    if (fat::LayoutResult opened = volume->Open(store, partition); !opened.Ok()) {
        fprintf(stderr, "fat-layout: %s: no FAT volume that can be used: %s\n", argv[1], opened.reason);
        return 1;
    }
    PrintBootSector(volume->GetLayout());
    std::set<uint32_t> seen;
    PrintDirectory("\\", 0, seen, 0);
    return 0;
}
