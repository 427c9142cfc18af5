// An empty ICU data library, carried instead of ICU's own (31 MB) as libicudata.so.N.
//
// Qt Core is linked against ICU, whose common library needs the data library to load. What
// the program asks of ICU (character properties, case mapping, normalisation) is compiled
// into ICU's common library itself; the data library holds what it never asks for:
// converters for other encodings, collation, break rules and locale data. This one holds
// the entry point ICU looks for, a table of contents with no entries, so ICU loads and
// reports any item of data as missing (Qt then falls back to its own tables).
//
// The layout is that of an ICU data header: its size, two magic bytes, the data's
// description (endianness, character family, size of a UChar, the format "ToCP": a table
// of contents made of pointers), padding to 32 bytes, and the table: a count and entries.

#include <cstddef>
#include <cstdint>

namespace IcuData {

struct DataInfo
{
    std::uint16_t size;
    std::uint16_t reserved;
    std::uint8_t isBigEndian;
    std::uint8_t charsetFamily;
    std::uint8_t sizeofUChar;
    std::uint8_t reservedByte;
    std::uint8_t dataFormat[4];
    std::uint8_t formatVersion[4];
    std::uint8_t dataVersion[4];
};

struct TocEntry
{
    const char *name;
    const void *data;
};

struct CommonData
{
    std::uint16_t headerSize;
    std::uint8_t magic1;
    std::uint8_t magic2;
    DataInfo info;
    char padding[8];
    std::uint32_t count;
    std::uint32_t reserved;
    TocEntry toc[1];
};

static_assert(sizeof(DataInfo) == 20 && offsetof(CommonData, count) == 32,
              "ICU reads the table of contents right after a 32-byte header");

constexpr bool bigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

#define CRATEMAN_PASTE(a, b, c) a##b##c
#define CRATEMAN_ENTRY_POINT(major) CRATEMAN_PASTE(icudt, major, _dat)

// ICU's name for the entry point carries its major version: icudt72_dat for ICU 72.
extern "C" __attribute__((visibility("default")))
const CommonData CRATEMAN_ENTRY_POINT(CRATEMAN_ICU_MAJOR) = {
    offsetof(CommonData, count),
    0xda,
    0x27,
    {sizeof(DataInfo),
     0,
     bigEndian,
     0,
     sizeof(char16_t),
     0,
     {'T', 'o', 'C', 'P'},
     {1, 0, 0, 0},
     {0, 0, 0, 0}},
    {},
    0,
    0,
    {{nullptr, nullptr}},
};

} // namespace IcuData
