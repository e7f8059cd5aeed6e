/*
 * Loads a GIF into memory and draws its images, one per call, into the caller's paletted bitmap.
 * Opening copies the bytes, checks the header, sizes the bitmap and fills its palette from the
 * global colour table, but decodes no pixels. FirstImage rewinds to the first block after that
 * table and NextImage goes on from there, both through the cursor m_nPos. Pixels flow from
 * length-prefixed sub-blocks through NextDataByte, ReadCode, the string table in DecodeImage and
 * Output. The bitmap pointer is kept after opening, so the bitmap must outlive the drawing calls.
 */
#include "engine/KGifFile.h"

#include <cstring>

#include "../media/MediaFile.h"
#include "engine/KBitmap.h"
#include "platform/ByteReader.h"

int KGifFile::Open(const char* name, KBitmap* bitmap) {
    m_File.clear();
    m_pBitmap = nullptr;
    if (!name || !bitmap) return 0;
    std::vector<uint8_t> bytes;
    if (!media::ReadWholeFile(name, bytes)) return 0;
    return OpenFromMemory(bytes.data(), bytes.size(), bitmap);
}

int KGifFile::OpenFromMemory(const void* data, size_t size, KBitmap* bitmap) {
    // Emptied before the arguments are checked, so after a failed open FirstImage and NextImage
    // return 0.
    m_File.clear();
    m_pBitmap = nullptr;
    if (!data || !bitmap) return 0;
    const uint8_t* b = static_cast<const uint8_t*>(data);
    m_File.assign(b, b + size);
    m_pBitmap = bitmap;
    if (!ReadHeader()) {
        m_File.clear();
        m_pBitmap = nullptr;
        return 0;
    }
    return 1;
}

int KGifFile::ReadHeader() {
    plat::ByteReader r(m_File);
    const uint8_t* sig = r.view(6);
    if (!sig || std::memcmp(sig, "GIF", 3) != 0) return 0;
    if (std::memcmp(sig + 3, "87a", 3) != 0 && std::memcmp(sig + 3, "89a", 3) != 0) return 0;
    m_nScreenWidth = r.u16();
    m_nScreenHeight = r.u16();
    uint8_t packed = r.u8();
    m_nBackground = r.u8();
    r.u8();  // aspect
    // Bit 7 announces a global colour table. A file without one is refused, since the palette has
    // no other source.
    if (!r.ok() || !(packed & 0x80)) return 0;
    // The low three bits give a power of two: 0 means 2 colours, 7 means 256.
    m_nColors = 1 << ((packed & 7) + 1);
    const uint8_t* table = r.view(static_cast<size_t>(m_nColors) * 3);
    if (!table) return 0;
    if (!m_pBitmap->Init(m_nScreenWidth, m_nScreenHeight, m_nColors)) return 0;
    KPAL32* pal = m_pBitmap->GetPal32();
    for (int i = 0; i < m_nColors; ++i) {
        pal[i].Red = table[i * 3];
        pal[i].Green = table[i * 3 + 1];
        pal[i].Blue = table[i * 3 + 2];
        pal[i].Alpha = 0;
    }
    m_pBitmap->MakePalette();
    m_nFirstImagePos = m_nPos = r.pos();
    return 1;
}

int KGifFile::FirstImage() {
    if (!m_pBitmap) return 0;
    m_nPos = m_nFirstImagePos;
    return NextImage();
}

void KGifFile::SkipSubBlocks() {
    while (m_nPos < m_File.size()) {
        size_t n = m_File[m_nPos++];
        if (n == 0) return;
        // An overlong length stops at the end of the file, so m_nPos never passes it and the
        // subtraction cannot wrap.
        m_nPos = (n > m_File.size() - m_nPos) ? m_File.size() : m_nPos + n;
    }
}

int KGifFile::NextImage() {
    if (!m_pBitmap || m_File.empty()) return 0;
    // Images are not drawn over one another. The clear comes before the search, so a call that
    // finds no further image has still wiped the bitmap.
    m_pBitmap->Clear(m_nBackground);
    while (m_nPos < m_File.size()) {
        uint8_t kind = m_File[m_nPos++];
        if (kind == 0x00) continue;
        if (kind == 0x21) {
            if (m_nPos >= m_File.size()) return 0;
            uint8_t label = m_File[m_nPos++];
            if (label == 0xF9) {
                plat::ByteReader r(m_File.data() + m_nPos, m_File.size() - m_nPos);
                r.u8();  // block size
                uint8_t packed = r.u8();
                r.u16();  // delay
                uint8_t transparent = r.u8();
                if (!r.ok()) return 0;
                // Steps over the size byte and four data bytes to the block's terminator, which
                // SkipSubBlocks then takes.
                m_nPos += 5;
                if (packed & 1) m_pBitmap->Clear(transparent);
            }
            SkipSubBlocks();
            continue;
        }
        if (kind != 0x2C) return 0;
        plat::ByteReader r(m_File.data() + m_nPos, m_File.size() - m_nPos);
        int left = r.u16(), top = r.u16(), width = r.u16(), height = r.u16();
        uint8_t packed = r.u8();
        // Bit 7 announces a local colour table; such an image is refused, as the bitmap holds the
        // global palette.
        if (!r.ok() || (packed & 0x80)) return 0;
        m_nPos += 9;
        return DecodeImage(left, top, width, height, (packed & 0x40) != 0) ? 1 : 0;
    }
    return 0;
}

int KGifFile::NextDataByte() {
    while (m_nBlockLeft == 0) {
        if (m_bDataEnded || m_nPos >= m_File.size()) {
            m_bDataEnded = true;
            return -1;
        }
        m_nBlockLeft = m_File[m_nPos++];
        if (m_nBlockLeft == 0) {
            m_bDataEnded = true;  // the terminator of the image data
            return -1;
        }
    }
    if (m_nPos >= m_File.size()) {
        m_bDataEnded = true;
        return -1;
    }
    --m_nBlockLeft;
    return m_File[m_nPos++];
}

int KGifFile::ReadCode() {
    // Codes are packed from the lowest bit up, so new bytes go in above the waiting bits. At width
    // 9, bytes 0x04 and 0x01 give 0x104 = 260. At most 11 bits wait before a byte is added, so the
    // buffer never needs more than 19.
    while (m_nBitCount < m_nCodeWidth) {
        int b = NextDataByte();
        if (b < 0) return -1;
        m_nBitBuffer |= static_cast<uint32_t>(b) << m_nBitCount;
        m_nBitCount += 8;
    }
    int code = static_cast<int>(m_nBitBuffer & ((1u << m_nCodeWidth) - 1));
    m_nBitBuffer >>= m_nCodeWidth;
    m_nBitCount -= m_nCodeWidth;
    return code;
}

void KGifFile::Output(uint8_t index) {
    if (m_nRow >= m_nTop + m_nHeight) return;  // more pixels than the image holds
    m_pBitmap->PutPixel(m_nCol, m_nRow, index);  // clipped to the screen
    if (++m_nCol < m_nLeft + m_nWidth) return;
    m_nCol = m_nLeft;
    m_nRow += m_nRowStep;
    if (!m_bInterlaced) return;
    // The four passes of interlaced rows: 0, 8, ...; 4, 12, ...; 2, 6, ...; 1, 3, ...
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    // A loop, because a low image can lack rows for a whole pass: at height 3, row 0 is followed
    // by a start at row 4, which is passed over, and then by row 2.
    while (m_nRow >= m_nTop + m_nHeight && m_nPass < 3) {
        ++m_nPass;
        m_nRowStep = kStep[m_nPass];
        m_nRow = m_nTop + kStart[m_nPass];
    }
}

bool KGifFile::DecodeImage(int left, int top, int width, int height, bool interlaced) {
    if (m_nPos >= m_File.size()) return false;
    int minSize = m_File[m_nPos++];
    if (minSize < 2 || minSize > 8) return false;
    m_nLeft = left;
    m_nTop = top;
    m_nWidth = width;
    m_nHeight = height;
    m_nCol = left;
    m_nRow = top;
    m_bInterlaced = interlaced;
    m_nPass = 0;
    m_nRowStep = interlaced ? 8 : 1;
    m_nBitCount = 0;
    m_nBitBuffer = 0;
    m_nBlockLeft = 0;
    m_bDataEnded = false;

    // With minSize 8 the roots are 0..255, clear is 256, end is 257, the first free code is 258
    // and codes start 9 bits wide.
    const int clear = 1 << minSize;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i) m_Table[i] = Entry{0, static_cast<uint8_t>(i), static_cast<uint8_t>(i), 1};
    int next = clear + 2;
    m_nCodeWidth = minSize + 1;
    int prev = -1;
    bool ok = true;
    // An empty image draws nothing but still counts; its data is skipped so that the next call
    // starts at the following block.
    if (width == 0 || height == 0) {
        SkipSubBlocks();
        return true;
    }
    for (;;) {
        int code = ReadCode();
        if (code < 0) break;  // data ended without an end code: keep what came
        if (code == clear) {
            next = clear + 2;
            m_nCodeWidth = minSize + 1;
            prev = -1;
            continue;
        }
        if (code == end) break;
        int emit;
        // The first code after a clear must be a root, and it adds no entry because there is no
        // previous string to extend.
        if (prev < 0) {
            if (code >= clear) {
                ok = false;
                break;
            }
            emit = code;
        } else if (code < next) {
            emit = code;
            // The new entry is the previous string plus the first byte of the current one.
            if (next < 4096) m_Table[next++] = Entry{static_cast<uint16_t>(prev), m_Table[code].first, m_Table[prev].first,
                                               static_cast<uint16_t>(m_Table[prev].length + 1)};
        } else if (code == next && next < 4096) {
            // The code names the entry being made now, so its last byte must equal its first.
            // After root 7 with next at 258, code 258 writes 7, 7.
            m_Table[next++] = Entry{static_cast<uint16_t>(prev), m_Table[prev].first, m_Table[prev].first,
                                    static_cast<uint16_t>(m_Table[prev].length + 1)};
            emit = code;
        } else {
            ok = false;  // a code that is not in the table
            break;
        }
        // Write the string of emit, built backwards from its last byte.
        int len = m_Table[emit].length;
        int c = emit;
        for (int i = len - 1; i >= 0; --i) {
            m_String[i] = m_Table[c].last;
            c = m_Table[c].prefix;
        }
        for (int i = 0; i < len; ++i) Output(m_String[i]);
        // The width grows when the next free code reaches 2^width; at 12 bits
        // the table is full and takes no entries until a clear code.
        if (next == (1 << m_nCodeWidth) && m_nCodeWidth < 12) ++m_nCodeWidth;
        prev = emit;
    }
    if (!m_bDataEnded) SkipSubBlocks();
    return ok;
}
