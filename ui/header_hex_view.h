// The header's 256 bytes as a hex view: ROM offsets, bytes, and the bytes as
// text, with one field's bytes and the bytes its fix writes marked.
#pragma once

#include <QPlainTextEdit>
#include <cstdint>
#include <vector>

#include "common/header_explanation.h"

namespace tavrel {

class HeaderHexView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit HeaderHexView(QWidget* parent);

    // The bytes of ROM offsets 0x100 to 0x1FF.
    void SetHeader(const std::vector<unsigned char>& header);
    // Marks `field`'s bytes, and those its first fault's fix writes; none
    // for null.
    void ShowField(const HeaderField* field);

    // The ROM offsets marked as the field's and as the fix's, in order.
    const std::vector<std::uint32_t>& FieldBytes() const { return fieldBytes_; }
    const std::vector<std::uint32_t>& FixBytes() const { return fixBytes_; }

signals:
    // The caret moved onto the byte at this ROM offset (a click, the keys).
    void ByteChosen(std::uint32_t romOffset);

private:
    void Mark();
    int ByteAtCaret() const;

    std::vector<std::uint32_t> fieldBytes_;
    std::vector<std::uint32_t> fixBytes_;
};

}  // namespace tavrel
