/*
 * Reads one HTTP/1.x request in steps, as its bytes arrive in a growing buffer. parse() drives a
 * phase machine: the head is read whole once its blank line is there and decides between a body of
 * known length, a chunked body and none; body bytes are then taken as they come. State kept
 * between calls lets an Incomplete parse resume at the same place, provided the caller passes the
 * same stream and keeps the bytes from pos on. A failure stays until reset().
 */
#include "http/RequestParser.h"

#include <algorithm>
#include <string_view>

#include "account/wire/FormBody.h"

namespace tw::server {

namespace {

constexpr std::string_view kCrlf = "\r\n";

bool isTokenChar(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    // Setting bit 0x20 folds upper case onto lower, as 'A' (0x41) to 'a' (0x61), so one range test
    // covers both.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return isTokenChar(c); });
}

// Field values: visible characters, spaces, tabs and bytes above 127; no other control byte.
bool isFieldValue(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return (c < 0x20 && c != '\t') || c == 0x7f;
    });
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Every CR is followed by LF and every LF preceded by CR.
bool onlyCrlfLineEnds(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A CR as the last byte counts as bare, so callers pass text that either includes its
        // closing CRLF or has had the pair cut off.
        if (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n')) return false;
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return false;
    }
    return true;
}

}  // namespace

// Only the parser's own state is cleared. Bytes of a following request stay in the caller's
// buffer, at the pos that parse() left.
void RequestParser::reset() {
    _phase = Phase::Head;
    _request = HttpRequest{};
    _started = false;
    _error = 0;
    _scanned = 0;
    _length = 0;
    _trailerBytes = 0;
}

RequestParser::Status RequestParser::_fail(int status) {
    _error = status;
    return Status::Failed;
}

RequestParser::Status RequestParser::parse(const std::string& in, std::size_t& pos) {
    // After a failure the stream's framing is unknown, so more bytes cannot revive the request.
    if (_error != 0) return Status::Failed;
    if (_phase == Phase::Head) {
        Status s = _parseHead(in, pos);
        if (s != Status::Complete) return s;
    }
    if (_phase == Phase::Body) {
        // _length stays the full length in this phase. With a length of 10, 4 bytes stored and 20
        // waiting, 6 are taken and 14 are left for the next request.
        const std::size_t want = static_cast<std::size_t>(_length) - _request.body.size();
        const std::size_t take = std::min(want, in.size() - pos);
        _request.body.append(in, pos, take);
        pos += take;
        if (_request.body.size() < _length) return Status::Incomplete;
        _phase = Phase::Done;
    }
    // What remains here are the chunked phases, either just set by the head or kept from an
    // earlier call.
    if (_phase != Phase::Done) {
        Status s = _parseChunked(in, pos);
        if (s != Status::Complete) return s;
    }
    return Status::Complete;
}

RequestParser::Status RequestParser::_parseHead(const std::string& in, std::size_t& pos) {
    // Empty lines before a request are allowed (some clients end a body with one).
    if (!_started) {
        while (in.size() - pos >= 2 && in.compare(pos, 2, kCrlf) == 0) pos += 2;
        // A lone CR may be the first half of another empty line, so it does not yet count as the
        // start of a request.
        if (pos == in.size() || (in.size() - pos == 1 && in[pos] == '\r')) return Status::Incomplete;
        _started = true;
    }
    // The search resumes three bytes early because the four-byte end mark may be split between
    // reads. With 100 bytes scanned it starts at offset 97, and so finds a mark whose last LF has
    // only now arrived.
    const std::size_t from = pos + (_scanned >= 3 ? _scanned - 3 : 0);
    const std::size_t end = in.find("\r\n\r\n", from);
    if (end == std::string::npos) {
        _scanned = in.size() - pos;
        // Checked although the end is not in sight, so that a head that never ends cannot fill the
        // buffer without bound.
        if (_scanned > _limits.maxHeaderBytes) return _fail(431);
        return Status::Incomplete;
    }
    if (end + 4 - pos > _limits.maxHeaderBytes) return _fail(431);
    // The first CRLF of the end mark is passed along, so that the last line is closed like the
    // others and the searches for CRLF in _readHead always find one. pos moves only once the head
    // is accepted.
    if (!_readHead(std::string_view(in).substr(pos, end + 2 - pos))) return Status::Failed;
    pos = end + 4;
    return Status::Complete;
}

bool RequestParser::_readHead(std::string_view head) {
    // The comma runs _fail for its recorded status and then returns false; the returns below work
    // the same way.
    if (!onlyCrlfLineEnds(head)) return _fail(400), false;
    HttpRequest& r = _request;
    std::size_t lineEnd = head.find(kCrlf);
    std::string_view line = head.substr(0, lineEnd);
    head.remove_prefix(lineEnd + 2);

    // METHOD SP TARGET SP HTTP/1.x
    const auto sp1 = line.find(' ');
    const auto sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    // Exactly two spaces are allowed; a third would leave it open where the target ends.
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
        return _fail(400), false;
    const std::string_view method = line.substr(0, sp1);
    const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = line.substr(sp2 + 1);
    if (!isToken(method) || target.empty() || target[0] != '/') return _fail(400), false;
    for (char ch : target) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7f) return _fail(400), false;
    }
    if (version.size() != 8 || version.compare(0, 5, "HTTP/") != 0 || !std::isdigit(version[5]) ||
        version[6] != '.' || !std::isdigit(version[7])) {
        return _fail(400), false;
    }
    // A well-formed version with another major number gets 505, while a malformed one got 400
    // above.
    if (version[5] != '1') return _fail(505), false;
    r.method = std::string(method);
    r.target = std::string(target);
    r.minorVersion = version[7] - '0';
    // The query is cut off before decoding, so an encoded "%3F" in the path is not taken for its
    // start. r.target keeps the undecoded text.
    r.path = wire::percentDecode(target.substr(0, target.find('?')), false);

    while (!head.empty()) {
        lineEnd = head.find(kCrlf);
        line = head.substr(0, lineEnd);
        head.remove_prefix(lineEnd + 2);
        // A line starting with white space continues the last one (obsolete folding): refused.
        if (line.empty() || line[0] == ' ' || line[0] == '\t') return _fail(400), false;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) return _fail(400), false;
        const std::string_view value = trim(line.substr(colon + 1));
        if (!isFieldValue(value)) return _fail(400), false;
        // Tested before adding: with a limit of 100 the 101st header gets 431.
        if (r.headers.size() == _limits.maxHeaders) return _fail(431), false;
        // Names are stored in lower case, which lets the loop below compare them exactly. Repeated
        // headers stay separate entries, so they can be counted.
        r.headers.emplace_back(lower(line.substr(0, colon)), std::string(value));
    }

    int lengths = 0, codings = 0, hosts = 0;
    // Both point into r.headers, which must not change while they are in use.
    const std::string* length = nullptr;
    const std::string* coding = nullptr;
    // HTTP/1.1 keeps the connection unless told "close"; HTTP/1.0 closes it unless told
    // "keep-alive".
    r.keepAlive = r.minorVersion >= 1;
    for (const auto& [name, value] : r.headers) {
        if (name == "content-length") {
            ++lengths;
            length = &value;
        } else if (name == "transfer-encoding") {
            ++codings;
            coding = &value;
        } else if (name == "host") {
            ++hosts;
        } else if (name == "connection") {
            std::string_view rest = value;
            while (!rest.empty()) {
                const auto comma = rest.find(',');
                const std::string_view option = trim(rest.substr(0, comma));
                if (equalsNoCase(option, "close")) r.keepAlive = false;
                if (equalsNoCase(option, "keep-alive") && r.minorVersion == 0) r.keepAlive = true;
                rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            }
        } else if (name == "expect") {
            r.expectContinue = equalsNoCase(value, "100-continue");
        }
    }
    // HTTP/1.1 needs exactly one Host header; a 1.0 request may come without.
    if (r.minorVersion >= 1 && hosts != 1) return _fail(400), false;
    // Two lengths are refused even when they agree.
    if (lengths > 1 || (lengths > 0 && codings > 0)) return _fail(400), false;
    if (codings > 0) {
        if (r.minorVersion == 0) return _fail(400), false;
        // The value must be "chunked" alone, so "gzip, chunked" gets 501 as well.
        if (codings > 1 || !equalsNoCase(*coding, "chunked")) return _fail(501), false;
        _phase = Phase::ChunkSize;
        return true;
    }
    _length = 0;
    if (length) {
        // Digits only, no sign, no leading zero: a length two readers could read apart is refused.
        const std::string& v = *length;
        if (v.empty() || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            (v.size() > 1 && v[0] == '0')) {
            return _fail(400), false;
        }
        // Eighteen digits fit in 64 bits, so stoull cannot overflow and throw.
        if (v.size() > 18) return _fail(413), false;
        _length = std::stoull(v);
        if (_length > _limits.maxBodyBytes) return _fail(413), false;
    }
    // Without a length header _length is 0, and parse() completes the request at once with an
    // empty body.
    _phase = Phase::Body;
    return true;
}

// Loops through the phases until bytes run out or the body ends. "5 CRLF hello CRLF 0 CRLF CRLF"
// goes through ChunkSize, ChunkData and ChunkEnd, back to ChunkSize, then Trailers and Done. An
// Incomplete return leaves _phase and pos where the next call must go on.
RequestParser::Status RequestParser::_parseChunked(const std::string& in, std::size_t& pos) {
    constexpr std::size_t kMaxSizeLine = 1024;
    for (;;) {
        switch (_phase) {
            case Phase::ChunkSize: {
                const std::size_t end = in.find(kCrlf, pos);
                if (end == std::string::npos) {
                    // Bounds a size line whose end has not come, as the head limit does for the
                    // head.
                    if (in.size() - pos > kMaxSizeLine) return _fail(400);
                    return Status::Incomplete;
                }
                std::string_view line(in.data() + pos, end - pos);
                if (line.size() > kMaxSizeLine || !onlyCrlfLineEnds(line)) return _fail(400);
                // A chunk extension is dropped: "1a;x=1" leaves "1a", which reads as 1 * 16 + 10 =
                // 26.
                const std::string_view size = line.substr(0, line.find(';'));
                // Fifteen hex digits are 60 bits, so neither n nor the sum with the body size
                // below can overflow.
                if (size.empty() || size.size() > 15) return _fail(size.empty() ? 400 : 413);
                uint64_t n = 0;
                for (char c : size) {
                    if (wire::hexDigitValue(c) < 0) return _fail(400);
                    n = n * 16 + static_cast<uint64_t>(wire::hexDigitValue(c));
                }
                // The limit applies to the chunks together, and is checked before this chunk's
                // data is stored.
                if (_request.body.size() + n > _limits.maxBodyBytes) return _fail(413);
                pos = end + 2;
                _length = n;
                _phase = n == 0 ? Phase::Trailers : Phase::ChunkData;
                break;
            }
            case Phase::ChunkData: {
                const std::size_t take =
                    std::min<std::size_t>(static_cast<std::size_t>(_length), in.size() - pos);
                _request.body.append(in, pos, take);
                pos += take;
                // Here _length counts down to what the chunk still lacks, unlike in the Body
                // phase.
                _length -= take;
                if (_length > 0) return Status::Incomplete;
                _phase = Phase::ChunkEnd;
                break;
            }
            case Phase::ChunkEnd:
                if (in.size() - pos < 2) return Status::Incomplete;
                // The size does not count the CRLF after the data, so other bytes here mean that
                // size and data disagree.
                if (in.compare(pos, 2, kCrlf) != 0) return _fail(400);
                pos += 2;
                _phase = Phase::ChunkSize;
                break;
            case Phase::Trailers: {
                // Trailer fields are read past, never used; they count against the head limit.
                const std::size_t end = in.find(kCrlf, pos);
                if (end == std::string::npos) {
                    if (_trailerBytes + (in.size() - pos) > _limits.maxHeaderBytes) return _fail(431);
                    return Status::Incomplete;
                }
                // Kept across calls, because pos moves past finished lines and their size would
                // otherwise be lost.
                _trailerBytes += end + 2 - pos;
                if (_trailerBytes > _limits.maxHeaderBytes) return _fail(431);
                std::string_view line(in.data() + pos, end - pos);
                if (!onlyCrlfLineEnds(line)) return _fail(400);
                pos = end + 2;
                // The empty line ends the request, also when no trailer came before it.
                if (line.empty()) {
                    _phase = Phase::Done;
                    return Status::Complete;
                }
                if (line[0] == ' ' || line[0] == '\t' || line.find(':') == std::string_view::npos)
                    return _fail(400);
                break;
            }
            default:
                return Status::Complete;
        }
    }
}

}  // namespace tw::server
