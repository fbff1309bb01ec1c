/*
 * Turns a replay into checked bytes and into a text code, and back. EncodeReplay lays out the
 * fields and ends them with a checksum; EncodeReplayCode deflates those bytes and spells them five
 * bits to a character. DecodeReplayCode undoes this in reverse order and hands the bytes to
 * DecodeReplay, so both ways in pass the same tests. Each decoder fills a local CReplay and moves
 * it out only on success, which leaves the caller's replay as it was after a failure.
 */
#include "game/Replay.h"

#include <zlib.h>

#include <cctype>
#include <cstring>

namespace
{
const BYTE kMagic[4] = {'O', 'R', 'B', 'R'};
const char kCodePrefix[] = "ORBISK";
// The position of a character is its value, 0 to 31. Writing and reading share this table, so a
// change of order would make existing codes unreadable.
const char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

void Put16(std::vector<BYTE>* out, unsigned value)
{
    out->push_back((BYTE)(value & 0xFF));
    out->push_back((BYTE)((value >> 8) & 0xFF));
}

void Put32(std::vector<BYTE>* out, DWORD value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back((BYTE)((value >> shift) & 0xFF));
}

DWORD Checksum(const BYTE* data, size_t size)
{
    return (DWORD)crc32(crc32(0L, Z_NULL, 0), data, (uInt)size);
}

// Reads in order; a read past the end leaves ok false.
class CReader
{
public:
    CReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}
    unsigned U8()
    {
        if (m_pos < m_size)
            return m_data[m_pos++];
        // A failed read yields 0 and ok stays false from then on, so a caller can read several
        // fields in a row and test ok once at the end.
        ok = false;
        return 0;
    }
    unsigned U16()
    {
        // The low byte is read in a statement of its own because C++ does not fix the order in
        // which the two operands of | are evaluated.
        unsigned lo = U8();
        return lo | (U8() << 8);
    }
    DWORD U32()
    {
        DWORD value = 0;
        for (int shift = 0; shift < 32; shift += 8)
            value |= (DWORD)U8() << shift;
        return value;
    }
    size_t Left() const { return m_size - m_pos; }
    const BYTE* Here() const { return m_data + m_pos; }
    // Stops at the end, so m_pos never passes m_size and the unsigned subtraction in Left cannot
    // wrap.
    void Skip(size_t n) { m_pos += n <= Left() ? n : Left(); }
    bool ok = true;

private:
    const BYTE* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

bool KnownAction(BYTE action) { return IsReplayTap(action) || IsReplayBrick(action) || action == REPLAY_PAUSE; }

// Crockford's base 32: the value of a character, or -1. Hyphens and
// spaces are left to the caller.
int Base32Value(char ch)
{
    char c = (char)std::toupper((unsigned char)ch);
    if (c == 'O')
        return 0;
    if (c == 'I' || c == 'L')
        return 1;
    // strchr also finds the terminating zero of the table, so a zero character would get the value
    // 32; the test of c below turns it into -1.
    const char* at = std::strchr(kAlphabet, c);
    return c && at ? (int)(at - kAlphabet) : -1;
}

bool Deflate(const std::vector<BYTE>& in, std::vector<BYTE>* out)
{
    z_stream stream{};
    // Raw deflate: the bytes carry their own checksum.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // deflateBound gives the largest size the output can have, so the single call with Z_FINISH
    // has room to end the stream.
    out->resize(deflateBound(&stream, (uLong)in.size()));
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = (uInt)in.size();
    stream.next_out = out->data();
    stream.avail_out = (uInt)out->size();
    int result = deflate(&stream, Z_FINISH);
    out->resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

// At most limit bytes come out: a code that inflates past the longest replay
// is not one.
bool Inflate(const std::vector<BYTE>& in, size_t limit, std::vector<BYTE>* out)
{
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK)
        return false;
    // One byte more than allowed, so that output past the limit shows as total_out > limit instead
    // of looking like an exact fit.
    out->resize(limit + 1);
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = (uInt)in.size();
    stream.next_out = out->data();
    stream.avail_out = (uInt)out->size();
    int result = inflate(&stream, Z_FINISH);
    // Input left over after the end of the stream is refused too, not only a stream that is broken
    // or too long.
    bool whole = result == Z_STREAM_END && stream.avail_in == 0 && stream.total_out <= limit;
    out->resize(stream.total_out);
    inflateEnd(&stream);
    return whole;
}
}  // namespace

bool CReplay::operator==(const CReplay& other) const
{
    return mode == other.mode && seed == other.seed && score == other.score && name == other.name &&
           actions == other.actions;
}

bool EncodeReplay(const CReplay& replay, std::vector<BYTE>* bytes)
{
    // The bound on the name also makes its length fit the single byte written below.
    if (replay.actions.size() > REPLAY_MAX_ACTIONS || replay.name.size() > REPLAY_MAX_NAME)
        return false;
    std::vector<BYTE> out(kMagic, kMagic + 4);
    Put16(&out, REPLAY_VERSION);
    Put32(&out, replay.mode);
    Put32(&out, replay.seed);
    Put32(&out, replay.score);
    out.push_back((BYTE)replay.name.size());
    for (char16_t ch : replay.name)
        Put16(&out, ch);
    Put32(&out, (DWORD)replay.actions.size());
    out.insert(out.end(), replay.actions.begin(), replay.actions.end());
    // Taken over everything written so far, before its own four bytes are added; DecodeReplay
    // leaves out the same last four.
    Put32(&out, Checksum(out.data(), out.size()));
    bytes->swap(out);
    return true;
}

bool DecodeReplay(const BYTE* data, size_t size, CReplay* replay, const char** reason)
{
    const char* why = nullptr;
    CReplay r;
    CReader in(data, size);
    // Ten bytes are the magic, the version and the checksum. With fewer, the reads at size - 4
    // below would fall outside the data.
    if (!data || size < 4 + 2 + 4 || std::memcmp(data, kMagic, 4) != 0)
        why = "not a replay";
    else if (size > REPLAY_MAX_BYTES)
        why = "longer than any replay";
    else
    {
        in.Skip(4);
        unsigned version = in.U16();
        DWORD stored = (DWORD)data[size - 4] | (DWORD)data[size - 3] << 8 | (DWORD)data[size - 2] << 16 |
                       (DWORD)data[size - 1] << 24;
        // The version is tested before the checksum, so bytes of another layout are reported as
        // such and not as damaged.
        if (version != (unsigned)REPLAY_VERSION)
            why = "another version of the replay layout";
        else if (Checksum(data, size - 4) != stored)
            why = "bad checksum";
        else
        {
            // This reader ends before the checksum, so once the count is read, Left() is exactly
            // the number of action bytes. The 6 bytes skipped are the magic and the version.
            CReader body(data, size - 4);
            body.Skip(6);
            r.mode = body.U32();
            r.seed = body.U32();
            r.score = body.U32();
            size_t nameLength = body.U8();
            if (nameLength > REPLAY_MAX_NAME)
                why = "a name too long";
            for (size_t i = 0; !why && i < nameLength; ++i)
                r.name.push_back((char16_t)body.U16());
            // A count of 5 with 3 bytes left is cut short; a count of 3 with 5 left has bytes
            // after the actions. Only an exact match is taken.
            DWORD count = body.U32();
            if (why)
                ;
            else if (!body.ok)
                why = "cut short";
            else if (count > REPLAY_MAX_ACTIONS || count != body.Left())
                why = count > body.Left() ? "cut short" : "bytes after the actions";
            else
            {
                r.actions.assign(body.Here(), body.Here() + count);
                for (BYTE action : r.actions)
                    if (!KnownAction(action))
                    {
                        why = "an action of no known kind";
                        break;
                    }
            }
            // The generator's states are 1 .. 2^31 - 2. From 0, NextRandom would return 0 for
            // ever.
            if (!why && (r.seed == 0 || r.seed >= 2147483647u))
                why = "a generator state out of range";
        }
    }
    if (why)
    {
        if (reason)
            *reason = why;
        return false;
    }
    *replay = std::move(r);
    return true;
}

std::string EncodeReplayCode(const CReplay& replay)
{
    std::vector<BYTE> bytes, packed;
    if (!EncodeReplay(replay, &bytes) || !Deflate(bytes, &packed))
        return std::string();
    std::string code = kCodePrefix + std::to_string(REPLAY_CODE_VERSION) + "-";
    unsigned buffer = 0;
    int bits = 0;
    for (BYTE b : packed)
    {
        // At most 4 bits wait here before a byte is added, so 12 are in use at most and older bits
        // may run off the top. The single byte 0xFF gives 31 ("Z") and leaves three bits, which
        // are padded with two zeros to 28 ("W").
        buffer = (buffer << 8) | b;
        bits += 8;
        while (bits >= 5)
        {
            bits -= 5;
            code.push_back(kAlphabet[(buffer >> bits) & 31]);
        }
    }
    if (bits > 0)
        code.push_back(kAlphabet[(buffer << (5 - bits)) & 31]);
    return code;
}

bool DecodeReplayCode(const std::string& text, CReplay* replay, std::string* reason)
{
    auto fail = [&](const std::string& why) {
        if (reason)
            *reason = why;
        return false;
    };
    // The first word "ORBISK<digits>-", in any case.
    size_t start = std::string::npos;
    const size_t prefix = sizeof kCodePrefix - 1;
    // The strict bound keeps the character after the prefix inside the text, where a digit is
    // looked for. The prefix must also start a word: "XORBISK1-" does not match.
    for (size_t i = 0; i + prefix < text.size(); ++i)
    {
        bool match = i == 0 || !std::isalnum((unsigned char)text[i - 1]);
        for (size_t k = 0; match && k < prefix; ++k)
            match = std::toupper((unsigned char)text[i + k]) == kCodePrefix[k];
        if (match && std::isdigit((unsigned char)text[i + prefix]))
        {
            start = i;
            break;
        }
    }
    if (start == std::string::npos)
        return fail("not a replay code");
    size_t pos = start + prefix;
    unsigned long version = 0;
    // The limit ends the loop long before the number could overflow. Of "1234567-" it reads
    // 123456, then meets the 7 where the hyphen should be, and the text is refused.
    while (pos < text.size() && std::isdigit((unsigned char)text[pos]) && version < 100000)
        version = version * 10 + (unsigned long)(text[pos++] - '0');
    if (pos >= text.size() || text[pos] != '-')
        return fail("not a replay code");
    if (version != (unsigned long)REPLAY_CODE_VERSION)
        return fail("made by another version of Orbisk (code version " + std::to_string(version) + ")");
    ++pos;

    // The characters of the code up to the first that is none of its own,
    // over spaces, line breaks and hyphens that a message may have put in.
    std::vector<BYTE> packed;
    unsigned buffer = 0;
    int bits = 0;
    size_t characters = 0;
    for (; pos < text.size(); ++pos)
    {
        char c = text[pos];
        if (c == '-' || c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        int value = Base32Value(c);
        if (value < 0)
            break;
        if (++characters > REPLAY_MAX_CODE)
            return fail("damaged: longer than any replay");
        // At most 7 bits wait before a character adds 5, so 16 bits hold all that is still needed;
        // the mask drops bits already written out.
        buffer = ((buffer << 5) | (unsigned)value) & 0xFFFF;
        bits += 5;
        if (bits >= 8)
        {
            bits -= 8;
            packed.push_back((BYTE)((buffer >> bits) & 0xFF));
        }
    }
    // What is left over is the padding of the last character.
    if (packed.empty() || bits >= 5 || (buffer & ((1u << bits) - 1)) != 0)
        return fail("damaged: cut short or changed");
    std::vector<BYTE> bytes;
    if (!Inflate(packed, REPLAY_MAX_BYTES, &bytes))
        return fail("damaged: cut short or changed");
    const char* why = nullptr;
    CReplay r;
    if (!DecodeReplay(bytes.data(), bytes.size(), &r, &why))
        return fail(std::string("damaged: ") + why);
    *replay = std::move(r);
    return true;
}
