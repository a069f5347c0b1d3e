/*
 * Turns scalars, texts and counts into archive bytes and back. Storing goes through the <<
 * operators, which check the mode and append to m_out through PutLe or Write; SaveToFile then
 * hands that vector to AtomicFile. Loading goes through the >> operators, which get their bytes
 * from Take, where the mode and bounds checks and the move of m_pos happen together. Lengths and
 * counts use escape values that announce a wider field, so each writer and its reader must change
 * as a pair. Strings are UTF-8 in memory and pass through UTF-16 or Windows-1252 on the way in or
 * out.
 */
#include "platform/Archive.h"

#include "platform/AtomicFile.h"
#include "platform/ByteAccess.h"
#include "platform/InputFile.h"
#include "platform/StrFormat.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Length prefix markers of the string format.
constexpr BYTE kLengthEscape8 = 0xFF;
// As a 16-bit length this value is taken, so a string of 65534 units must use the 32-bit form.
constexpr WORD kWideMarker = 0xFFFE;
// This and the 32-bit escape also serve WriteCount and ReadCount, so changing them changes both
// encodings.
constexpr WORD kLengthEscape16 = 0xFFFF;
constexpr DWORD kLengthEscape32 = 0xFFFFFFFF;

constexpr char32_t kReplacement = 0xFFFD;

// Code points of the Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves
// undefined map to the C1 control of the same value, as the Windows conversion does.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Spreads the code point over one to four bytes, six bits in each trailing byte. U+20AC takes the
// three-byte branch: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, giving E2 82 AC. Callers pass no
// surrogates; nothing here rejects them.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i] and advances i; an invalid, overlong, truncated or
// surrogate sequence gives U+FFFD and skips one byte.
char32_t NextUtf8(const std::string& text, size_t& i)
{
    // Plain char may be signed; without the cast, bytes from 0x80 up would turn negative and miss
    // the tests below.
    const auto b0 = static_cast<uint8_t>(text[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // n counts the continuation bytes, and min is the smallest code point that needs this sequence
    // length.
    size_t n;
    char32_t cp;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        n = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // The sequence needs n + 1 bytes from i on. E2 82 at the end of the text leaves 2 with n = 2,
    // so it is cut short.
    if (text.size() - i <= n) {
        ++i;
        return kReplacement;
    }
    for (size_t k = 1; k <= n; ++k) {
        const auto b = static_cast<uint8_t>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // These ranges can only be tested on the finished value. C0 80 decodes to 0, below min 0x80,
    // so C0 gives one U+FFFD and the stray 80 gives another on the next call.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += n + 1;
    return cp;
}

// ASCII bytes mean the same in UTF-8 and Windows-1252, so text that passes can be stored narrow
// and comes back unchanged. Empty text passes too.
bool IsPlainAscii(const std::string& text)
{
    for (char c : text)
        if (static_cast<uint8_t>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

std::string Windows1252ToUtf8(std::span<const uint8_t> text)
{
    std::string out;
    out.reserve(text.size());
    for (uint8_t b : text) {
        // Only 0x80..0x9F need the table; the other byte values equal their code points, so 0xE9
        // becomes U+00E9 and takes two bytes in UTF-8.
        if (b >= 0x80 && b <= 0x9F)
            AppendUtf8(out, kCp1252High[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

std::u16string Utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    // Enough for any input: a sequence of one to three bytes gives one unit, four bytes give two,
    // and a skipped bad byte gives one.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = NextUtf8(text, i);
        if (cp >= 0x10000) {
            // The 20 bits left after the subtraction are split into two halves of ten. U+1F600
            // leaves 0xF600, giving 0xD83D and 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // A high surrogate counts only with a low one right behind it; the index test keeps the
        // look-ahead inside the text.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The low half is already used; without this step the loop would meet it again and add
            // a U+FFFD.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// ---- CArchiveException ------------------------------------------------------------------

CArchiveException::CArchiveException(Cause cause, const std::string& what, size_t offset)
    : std::runtime_error(StrPrintf("archive: %s (at byte offset %zu)", what.c_str(), offset)),
      m_cause(cause), m_offset(offset)
{
}

// ---- CArchive ---------------------------------------------------------------------------

CArchive::CArchive() : m_storing(true) {}

// m_owned stays empty here, which tells the move assignment that the bytes belong to someone else.
CArchive::CArchive(std::span<const uint8_t> data)
    : m_storing(false), m_data(data.data()), m_size(data.size())
{
}

// The member initializers leave an empty archive, and the assignment sets m_storing, which has no
// initializer of its own.
CArchive::CArchive(CArchive&& other) noexcept
{
    *this = std::move(other);
}

CArchive& CArchive::operator=(CArchive&& other) noexcept
{
    // A self-move would otherwise reach the lines that clear m_data, m_size and m_pos.
    if (this == &other)
        return *this;
    // Must be worked out before m_owned is moved from, because afterwards the comparison no longer
    // tells whether the bytes were the archive's own.
    const bool ownsData = !other.m_owned.empty() && other.m_data == other.m_owned.data();
    m_storing = other.m_storing;
    m_out = std::move(other.m_out);
    m_owned = std::move(other.m_owned);
    m_data = ownsData ? m_owned.data() : other.m_data;
    m_size = other.m_size;
    m_pos = other.m_pos;
    // The source keeps its mode but has no bytes left, so it no longer points into storage that
    // now belongs to this archive.
    other.m_data = nullptr;
    other.m_size = 0;
    other.m_pos = 0;
    return *this;
}

CArchive CArchive::LoadFromFile(const std::filesystem::path& path)
{
    const std::string name = path.string();
    // Always throws, so the code after each call runs only when the step succeeded.
    auto fail = [&](const std::string& reason) {
        throw CArchiveException(CArchiveException::fileError,
                                StrPrintf("cannot read %s: %s", name.c_str(), reason.c_str()), 0);
    };
    const int fd = OpenInputFile(name);
    if (fd < 0)
        fail(InputFileErrorText(name, errno));
    // Closes the descriptor on every way out from here, including the throws below and a failed
    // allocation of the buffer.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(SystemErrorText(errno));
    // Tested before the vector is sized. The shift turns bytes into MiB for the message: 268435456
    // >> 20 is 256.
    if (static_cast<uint64_t>(st.st_size) > MAX_FILE_BYTES)
        fail(StrPrintf("the file is larger than %llu MiB, the most an archive may hold",
                       static_cast<unsigned long long>(MAX_FILE_BYTES >> 20)));
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    // One read may deliver less than asked, so it repeats until the size seen by fstat is reached.
    // Bytes added to the file after that are not read.
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(SystemErrorText(errno));
        if (got == 0)
            break; // the file shrank while being read: keep what is there
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);

    // Starts as a storing archive and is switched over by hand. m_data must be taken after the
    // move into m_owned, since it points into that vector.
    CArchive ar;
    ar.m_storing = false;
    ar.m_owned = std::move(bytes);
    ar.m_data = ar.m_owned.data();
    ar.m_size = ar.m_owned.size();
    return ar;
}

void CArchive::SaveToFile(const std::filesystem::path& path) const
{
    CheckStoring("file save");
    AtomicFile file;
    // The steps stop at the first failure, and file.Error() then holds its text. Without a
    // successful Commit, the destructor of the file discards the temporary.
    if (!file.Open(path) || !file.Write(m_out.data(), m_out.size()) || !file.Commit())
        throw CArchiveException(CArchiveException::fileError, file.Error(), 0);
}

void CArchive::CheckStoring(const char* what) const
{
    if (!m_storing)
        throw CArchiveException(CArchiveException::readOnly,
                                StrPrintf("%s refused: the archive is open for loading", what), m_pos);
}

// The offset reported is the number of bytes stored, as m_pos does not move in a storing archive.
void CArchive::CheckLoading(const char* what) const
{
    if (m_storing)
        throw CArchiveException(CArchiveException::writeOnly,
                                StrPrintf("%s refused: the archive is open for storing", what), m_out.size());
}

void CArchive::Need(size_t n, const char* what) const
{
    // Compares with what is left instead of adding n to m_pos, a sum that could wrap for a huge n.
    if (n > BytesLeft())
        throw CArchiveException(CArchiveException::endOfFile,
                                StrPrintf("truncated while reading %s: %zu bytes needed, %zu left", what, n, BytesLeft()),
                                m_pos);
}

// Both checks come before m_pos moves, so a refused read leaves the position where it was. The
// pointer leads into the archive's data and is good only as long as those bytes are.
const uint8_t* CArchive::Take(size_t n, const char* what)
{
    CheckLoading(what);
    Need(n, what);
    const uint8_t* p = m_data + m_pos;
    m_pos += n;
    return p;
}

void CArchive::Write(const void* data, size_t n)
{
    CheckStoring("write");
    const auto* p = static_cast<const uint8_t*>(data);
    // The source must not lie in m_out itself, because the insert may move that storage while
    // copying from it.
    m_out.insert(m_out.end(), p, p + n);
}

void CArchive::Read(void* data, size_t n)
{
    const uint8_t* p = Take(n, "bytes");
    // An empty archive may hold a null m_data, and memcpy must not be given a null pointer even
    // for zero bytes.
    if (n > 0)
        std::memcpy(data, p, n);
}

// ---- scalars ----------------------------------------------------------------------------

namespace {

// The size of T picks the branch at compile time, so the static type of the argument decides how
// many bytes are stored. It does not check the mode; callers do that first.
template <typename T>
void PutLe(std::vector<uint8_t>& out, T v)
{
    uint8_t b[sizeof(T)];
    if constexpr (sizeof(T) == 1)
        b[0] = static_cast<uint8_t>(v);
    else if constexpr (sizeof(T) == 2)
        bytes::PutU16(b, 0, static_cast<uint16_t>(v));
    else if constexpr (sizeof(T) == 4)
        bytes::PutU32(b, 0, static_cast<uint32_t>(v));
    else
        bytes::PutU64(b, 0, static_cast<uint64_t>(v));
    out.insert(out.end(), b, b + sizeof(T));
}

} // namespace

CArchive& CArchive::operator<<(BYTE v)
{
    CheckStoring("BYTE");
    PutLe(m_out, v);
    return *this;
}

CArchive& CArchive::operator<<(char v)
{
    return *this << static_cast<BYTE>(v);
}

CArchive& CArchive::operator<<(bool v)
{
    return *this << static_cast<BYTE>(v ? 1 : 0);
}

CArchive& CArchive::operator<<(WORD v)
{
    CheckStoring("WORD");
    PutLe(m_out, v);
    return *this;
}

// Goes through the unsigned overload of the same width, which keeps the bits: -2 is stored as
// 0xFFFE. A refusal therefore names WORD.
CArchive& CArchive::operator<<(int16_t v)
{
    return *this << static_cast<WORD>(v);
}

CArchive& CArchive::operator<<(int32_t v)
{
    return *this << static_cast<uint32_t>(v);
}

CArchive& CArchive::operator<<(uint32_t v)
{
    CheckStoring("DWORD");
    PutLe(m_out, v);
    return *this;
}

CArchive& CArchive::operator<<(int64_t v)
{
    return *this << static_cast<uint64_t>(v);
}

CArchive& CArchive::operator<<(uint64_t v)
{
    CheckStoring("uint64");
    PutLe(m_out, v);
    return *this;
}

CArchive& CArchive::operator<<(float v)
{
    // Copies the bit pattern; a cast would convert the value instead. 1.0f is stored as
    // 0x3F800000, where a cast would give 1.
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return *this << u;
}

CArchive& CArchive::operator<<(double v)
{
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return *this << u;
}

// As in the other scalar reads, Take throws before the assignment, so v keeps its old value on
// failure.
CArchive& CArchive::operator>>(BYTE& v)
{
    v = *Take(1, "BYTE");
    return *this;
}

CArchive& CArchive::operator>>(char& v)
{
    v = static_cast<char>(*Take(1, "char"));
    return *this;
}

CArchive& CArchive::operator>>(bool& v)
{
    v = *Take(1, "bool") != 0;
    return *this;
}

CArchive& CArchive::operator>>(WORD& v)
{
    v = bytes::U16(Take(2, "WORD"));
    return *this;
}

CArchive& CArchive::operator>>(int16_t& v)
{
    v = bytes::I16(Take(2, "int16"));
    return *this;
}

CArchive& CArchive::operator>>(int32_t& v)
{
    v = bytes::I32(Take(4, "int32"));
    return *this;
}

CArchive& CArchive::operator>>(uint32_t& v)
{
    v = bytes::U32(Take(4, "DWORD"));
    return *this;
}

CArchive& CArchive::operator>>(int64_t& v)
{
    v = bytes::I64(Take(8, "int64"));
    return *this;
}

CArchive& CArchive::operator>>(uint64_t& v)
{
    v = bytes::U64(Take(8, "uint64"));
    return *this;
}

CArchive& CArchive::operator>>(float& v)
{
    v = bytes::F32(Take(4, "float"));
    return *this;
}

CArchive& CArchive::operator>>(double& v)
{
    v = bytes::F64(Take(8, "double"));
    return *this;
}

// ---- strings ----------------------------------------------------------------------------

void CArchive::WriteStringLength(uint64_t length, bool wide)
{
    // Puts FF FE FF in front, after which the length is written as if from the start.
    if (wide) {
        *this << kLengthEscape8;
        *this << kWideMarker;
    }
    // Each escape says that the next wider field follows, and the types of the constants and casts
    // set the field widths. Length 10 is 0A, 300 is FF 2C 01, and 65534 is FF FF FF FE FF 00 00.
    if (length < kLengthEscape8) {
        *this << static_cast<BYTE>(length);
    } else if (length < kWideMarker) {
        *this << kLengthEscape8 << static_cast<WORD>(length);
    } else if (length < kLengthEscape32) {
        *this << kLengthEscape8 << kLengthEscape16 << static_cast<DWORD>(length);
    } else {
        *this << kLengthEscape8 << kLengthEscape16 << kLengthEscape32 << length;
    }
}

// Mirrors WriteStringLength, going to the next wider field while an escape is found. The result
// counts characters: bytes for narrow text, 16-bit units for wide. It is not yet checked against
// the bytes left; the caller does that.
uint64_t CArchive::ReadStringLength(bool& wide)
{
    wide = false;
    BYTE b = *Take(1, "string length");
    if (b < kLengthEscape8)
        return b;
    WORD w = bytes::U16(Take(2, "string length"));
    if (w == kWideMarker) {
        // Wide text: the length prefix starts over.
        wide = true;
        b = *Take(1, "wide string length");
        if (b < kLengthEscape8)
            return b;
        w = bytes::U16(Take(2, "wide string length"));
    }
    // Past the wide marker 0xFFFE is accepted as a plain length, since the marker has meaning only
    // in the first 16-bit field.
    if (w < kLengthEscape16)
        return w;
    const DWORD d = bytes::U32(Take(4, "string length"));
    if (d < kLengthEscape32)
        return d;
    return bytes::U64(Take(8, "string length"));
}

CArchive& CArchive::operator<<(const std::string& v)
{
    CheckStoring("string");
    if (IsPlainAscii(v)) {
        WriteStringLength(v.size(), false);
        Write(v.data(), v.size());
        return *this;
    }
    const std::u16string wide = Utf8ToUtf16(v);
    // The length counts UTF-16 units, not bytes. The UTF-8 text C3 A9 becomes one unit, stored as
    // FF FE FF 01 E9 00.
    WriteStringLength(wide.size(), true);
    m_out.reserve(m_out.size() + 2 * wide.size());
    for (char16_t c : wide)
        PutLe(m_out, static_cast<uint16_t>(c));
    return *this;
}

CArchive& CArchive::operator<<(const char* v)
{
    // Without this overload a char pointer would convert to bool and store a single byte. The null
    // test is needed because std::string must not be built from a null pointer.
    return *this << std::string(v ? v : "");
}

CArchive& CArchive::operator>>(std::string& v)
{
    CheckLoading("string");
    // Kept so that a bad length is reported at the start of its prefix, not behind it.
    const size_t start = m_pos;
    bool wide = false;
    const uint64_t length = ReadStringLength(wide);
    const size_t charSize = wide ? 2 : 1;
    // Dividing avoids the overflow that length * 2 could cause. With 5 bytes left, wide text may
    // have at most 2 units. Past this test the narrowing to size_t and the product below are
    // exact.
    if (length > BytesLeft() / charSize) {
        throw CArchiveException(CArchiveException::badLength,
                                StrPrintf("%s string length %llu exceeds the %zu bytes left",
                                          wide ? "wide" : "narrow", static_cast<unsigned long long>(length),
                                          BytesLeft()),
                                start);
    }
    const size_t n = static_cast<size_t>(length);
    const uint8_t* p = Take(n * charSize, "string text");
    if (!wide) {
        v = Windows1252ToUtf8(std::span<const uint8_t>(p, n));
        return *this;
    }
    // Units are put together through bytes::U16 rather than by casting p, which can lie at an odd
    // address.
    std::u16string text(n, u'\0');
    for (size_t i = 0; i < n; ++i)
        text[i] = static_cast<char16_t>(bytes::U16(p, 2 * i));
    v = Utf16ToUtf8(text);
    return *this;
}

// ---- counts -----------------------------------------------------------------------------

void CArchive::WriteCount(uint64_t count)
{
    CheckStoring("count");
    // Counts have no wide marker, so 0xFFFE still fits the WORD. A count of 70000 is stored as FF
    // FF 70 11 01 00.
    if (count < kLengthEscape16) {
        *this << static_cast<WORD>(count);
    } else if (count < kLengthEscape32) {
        *this << kLengthEscape16 << static_cast<DWORD>(count);
    } else {
        *this << kLengthEscape16 << kLengthEscape32 << count;
    }
}

uint64_t CArchive::ReadCount(size_t minItemBytes)
{
    CheckLoading("count");
    const size_t start = m_pos;
    uint64_t count = bytes::U16(Take(2, "count"));
    if (count == kLengthEscape16) {
        count = bytes::U32(Take(4, "count"));
        if (count == kLengthEscape32)
            count = bytes::U64(Take(8, "count"));
    }
    // Zero would divide by zero below; 1 still limits the count to the bytes left.
    const size_t itemBytes = minItemBytes == 0 ? 1 : minItemBytes;
    // With 10 bytes left and items of at least 4, a count of 2 passes and 3 is refused. Callers
    // can size a collection from the result, though items longer than the minimum may still run
    // out of bytes later.
    if (count > BytesLeft() / itemBytes) {
        throw CArchiveException(CArchiveException::badLength,
                                StrPrintf("count %llu of items of at least %zu bytes exceeds the %zu bytes left",
                                          static_cast<unsigned long long>(count), itemBytes, BytesLeft()),
                                start);
    }
    return count;
}
