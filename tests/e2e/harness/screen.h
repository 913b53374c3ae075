#pragma once

// A terminal screen fed with what a program writes: libvterm with its screen layer, UTF-8 (or 8-bit,
// where bytes 80h-9Fh are C1 controls), an alternate screen like a real terminal's, the rows that
// scroll off the top kept in order, and every byte received.

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

struct ScreenCell {
    std::string text;    // the cell's character in UTF-8; a blank for an empty cell
    bool defaultColours; // no colour set: the terminal's own foreground and background
    bool plain;          // neither bold, underlined, blinking, reversed nor italic
    std::string style;   // the colours and attributes in one text, equal for cells that look alike
};

struct CursorPosition {
    int row;
    int column;
};

class Screen {
  public:
    Screen(int rows, int columns, bool utf8 = true);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    void Feed(std::string_view bytes);
    // What the terminal answers (to a query of the cursor position, for instance), to be written back.
    std::string TakeReplies();

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    std::string Row(int row) const;       // the whole row, trailing blanks removed
    std::string RowPadded(int row) const; // the whole row, every column
    ScreenCell Cell(int row, int column) const;
    CursorPosition Cursor() const;
    bool AlternateScreenActive() const { return alternate_; }
    const std::vector<std::string>& ScrolledOff() const { return scrolledOff_; }
    size_t BytesSeen() const { return received_.size(); }
    const std::string& Received() const { return received_; }
    int Bells() const { return bells_; }

    // All rows with their numbers, the cursor and the scroll-back count, for a failure message.
    std::string Dump() const;

  private:
    friend struct ScreenCallbacks;

    int rows_;
    int columns_;
    VTerm* vterm_;
    VTermScreen* screen_;
    std::vector<std::string> scrolledOff_;
    std::string replies_;
    std::string received_;
    int bells_ = 0;
    bool alternate_ = false;
};

std::string Utf8(uint32_t codePoint);

} // namespace e2e
