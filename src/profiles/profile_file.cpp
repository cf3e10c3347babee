/*
 * Turns a list of MonitorControls records into profile JSON text and back. RecordMembers ties each
 * JSON member name to exactly one integer or text field. ProfileText writes every member of every
 * record in the fixed WriteOrder, with padded names. Reading decodes UTF-8 to UTF-16 and runs
 * JsonReader, a recursive-descent parser whose single cursor every method advances. Parsing fills
 * a fresh list, which replaces the caller's list only when the whole document is valid, and
 * SaveProfile and LoadProfile add path and size bounds around this and leave file access to the
 * platform layer.
 */
#include "profiles/profile_file.h"

#include "profiles/profiles_platform.h"
#include "profiles/utf8.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>
#include <system_error>

namespace kelvora
{
namespace
{

// Exactly one of the two field pointers is set, by IntegerMember or TextMember; Assign and
// ProfileText test which one to pick the field's type.
struct Member
{
    std::string_view Name;
    std::int64_t MonitorControls::*Integer = nullptr;
    std::u16string MonitorControls::*Text = nullptr;
};

constexpr Member IntegerMember(std::string_view name, std::int64_t MonitorControls::*field)
{
    return {name, field, nullptr};
}

constexpr Member TextMember(std::string_view name, std::u16string MonitorControls::*field)
{
    return {name, nullptr, field};
}

// In record order.
constexpr std::array<Member, ProfileMemberCount> RecordMembers{
    IntegerMember("_Get", &MonitorControls::PendingGet),
    IntegerMember("_Set", &MonitorControls::PendingSet),
    IntegerMember("Number", &MonitorControls::Number),
    TextMember("Name", &MonitorControls::Name),
    TextMember("Description", &MonitorControls::Description),
    TextMember("Device", &MonitorControls::Device),
    TextMember("DevicePath", &MonitorControls::DevicePath),
    IntegerMember("MinBrightness", &MonitorControls::MinBrightness),
    IntegerMember("MaxBrightness", &MonitorControls::MaxBrightness),
    IntegerMember("Brightness", &MonitorControls::Brightness),
    IntegerMember("MinContrast", &MonitorControls::MinContrast),
    IntegerMember("MaxContrast", &MonitorControls::MaxContrast),
    IntegerMember("Contrast", &MonitorControls::Contrast),
    IntegerMember("Temperature", &MonitorControls::Temperature),
    IntegerMember("Reset", &MonitorControls::Reset),
    IntegerMember("MaxRed", &MonitorControls::MaxRed),
    IntegerMember("Red", &MonitorControls::Red),
    IntegerMember("MaxGreen", &MonitorControls::MaxGreen),
    IntegerMember("Green", &MonitorControls::Green),
    IntegerMember("MaxBlue", &MonitorControls::MaxBlue),
    IntegerMember("Blue", &MonitorControls::Blue),
    IntegerMember("MaxVolume", &MonitorControls::MaxVolume),
    IntegerMember("Volume", &MonitorControls::Volume),
    IntegerMember("Input", &MonitorControls::Input),
};

// Profiles have always listed their members in the order of a 64-bucket hash table with
// chaining: each name goes, in record order, to the head of bucket h mod 64 (h = c + h * 65599
// over its code units), and the table is read bucket by bucket from each chain's head. Keeping
// it lets saved profiles be compared as text with older ones.
constexpr std::uint32_t MemberHash(std::string_view name)
{
    std::uint32_t hash = 0;
    // Only the residue mod 64 matters: 65599 is 63, that is -1, mod 64, and the 32-bit wrap keeps
    // residues, so the bucket is an alternating sum; for "Name" it is 101 - 109 + 97 - 78 = 11.
    for (const char character : name)
        hash = static_cast<unsigned char>(character) + hash * 65599u;
    return hash;
}

// Changing this reorders the members of every profile written from then on.
constexpr std::size_t BucketCount = 64;

// Head insertion puts the member added last at a chain's head, so each bucket is scanned from the
// highest record index down; each member lies in exactly one bucket and is placed once.
constexpr std::array<Member, ProfileMemberCount> WriteOrder = [] {
    std::array<Member, ProfileMemberCount> order{};
    std::size_t next = 0;
    for (std::size_t bucket = 0; bucket < BucketCount; ++bucket)
        for (std::size_t i = ProfileMemberCount; i-- > 0;)
            if (MemberHash(RecordMembers[i].Name) % BucketCount == bucket)
                order[next++] = RecordMembers[i];
    return order;
}();

// The longest name, 13 characters for MinBrightness and MaxBrightness, sets the padding that lines
// up every colon.
constexpr std::size_t LongestName = [] {
    std::size_t longest = 0;
    for (const Member& member : RecordMembers)
        longest = std::max(longest, member.Name.size());
    return longest;
}();

void AppendInteger(std::string& out, std::int64_t value)
{
    // 24 characters hold any 64-bit value, whose longest form, the minimum with its sign, has 20,
    // so to_chars cannot run short here.
    char digits[24];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, result.ptr);
}

void AppendString(std::string& out, std::u16string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size();)
    {
        const char16_t unit = text[i];
        const char* escape = nullptr;
        switch (unit)
        {
        case u'"':
            escape = "\\\"";
            break;
        case u'\\':
            escape = "\\\\";
            break;
        case u'\b':
            escape = "\\b";
            break;
        case u'\t':
            escape = "\\t";
            break;
        case u'\n':
            escape = "\\n";
            break;
        case u'\f':
            escape = "\\f";
            break;
        case u'\r':
            escape = "\\r";
            break;
        default:
            break;
        }
        if (escape)
        {
            out += escape;
            ++i;
        }
        else if (unit < 0x20)
        {
            out += "\\u00";
            out += Hex[unit >> 4];
            out += Hex[unit & 0xF];
            ++i;
        }
        else
        {
            // AppendUtf8 reports how many code units it consumed, and the index advances by that
            // count.
            i += AppendUtf8(out, text, i);
        }
    }
    out += '"';
}

// Deeper documents are refused rather than read with unbounded recursion.
constexpr int MaxNesting = 64;

// Container covers both objects and arrays; their contents are checked but never kept in a Value.
enum class ValueKind
{
    Null,
    False,
    True,
    Integer,
    Float, // Integer holds the value truncated toward zero
    String,
    Container,
};

// Only the field matching Kind means anything: Text for String, and Integer for Integer and Float.
struct Value
{
    ValueKind Kind = ValueKind::Null;
    std::int64_t Integer = 0;
    std::u16string Text;
};

// Takes an int so that Peek's -1 at the end of the text is simply not a digit.
bool IsDigit(int character)
{
    return character >= '0' && character <= '9';
}

// The -1 for a non-hex unit makes ReadString reject the escape; both letter cases are accepted.
int HexDigit(char16_t character)
{
    if (character >= u'0' && character <= u'9')
        return character - u'0';
    if (character >= u'a' && character <= u'f')
        return character - u'a' + 10;
    if (character >= u'A' && character <= u'F')
        return character - u'A' + 10;
    return -1;
}

// Values beyond the 64-bit range saturate.
std::int64_t IntegerValue(std::string_view number)
{
    std::int64_t value = 0;
    // Callers pass an optional "-" and at least one digit, with any "+" already stripped;
    // "99999999999999999999" is out of range and gives the 64-bit maximum.
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return number.front() == '-' ? std::numeric_limits<std::int64_t>::min()
                                     : std::numeric_limits<std::int64_t>::max();
    return value;
}

// Decimal exponent of the leading significant digit, enough to tell an overflowing number from
// an underflowing one.
std::int64_t DecimalMagnitude(std::string_view number)
{
    const std::size_t exponentAt = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, exponentAt);
    std::int64_t exponent = 0;
    if (exponentAt != std::string_view::npos)
    {
        std::string_view digits = number.substr(exponentAt + 1);
        if (!digits.empty() && digits.front() == '+')
            digits.remove_prefix(1);
        // Clamping keeps exponent plus digit position from overflowing, however long the exponent
        // text.
        exponent = std::clamp<std::int64_t>(IntegerValue(digits), -1'000'000'000, 1'000'000'000);
    }
    // Without a point, every mantissa digit counts as lying before it.
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    // An all-zero mantissa has no magnitude and returns the minimum, so any out-of-range zero
    // truncates to 0.
    if (first == std::string_view::npos)
        return std::numeric_limits<std::int64_t>::min();
    const auto position = static_cast<std::int64_t>(point) - static_cast<std::int64_t>(first);
    // The result is the count of digits before the point plus the exponent: 123 gives 3 and
    // 0.00123 gives -2, so it is positive exactly when the value is at least 1.
    return exponent + (first < point ? position : position + 1);
}

// The number's floating-point value truncated toward zero, saturating beyond the 64-bit range.
std::int64_t TruncatedFloatValue(std::string_view number)
{
    constexpr auto Smallest = std::numeric_limits<std::int64_t>::min();
    constexpr auto Largest = std::numeric_limits<std::int64_t>::max();
    // The sign is taken from the text because an out-of-range parse leaves no value to carry it.
    const bool negative = number.front() == '-';
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range)
    {
        // An out-of-range result can come from a too-large or a too-small magnitude, so the digits
        // decide: 1e-400 has magnitude -399 and gives 0, while 1e400 saturates.
        if (DecimalMagnitude(number) <= 0)
            return 0;
        return negative ? Smallest : Largest;
    }
    // 2^63 is exact as a double; -2^63 itself still fits, so only smaller values saturate, and the
    // cast truncates toward zero, so -2.9 gives -2.
    constexpr double TwoToThe63 = 9223372036854775808.0;
    if (value >= TwoToThe63)
        return Largest;
    if (value < -TwoToThe63)
        return Smallest;
    return static_cast<std::int64_t>(value);
}

// Each method returns false at the first error, and its caller then gives up, so no method resumes
// after a failure. Values land only in records handed down through ReadArray and ReadObject;
// everything else is checked for syntax and dropped.
class JsonReader
{
  public:
    // The reader keeps only a view, so the text must outlive it, as ParseProfile's local string
    // does.
    explicit JsonReader(std::u16string_view text) : text_(text) {}

    // A root that is not an array gives no records.
    bool ReadDocument(MonitorControlsList& records)
    {
        SkipWhitespace();
        Value ignored;
        const bool read = Peek() == '[' ? ReadArray(&records, 1) : ReadValue(ignored, 1);
        if (!read)
            return false;
        SkipWhitespace();
        // Anything but whitespace after the root, as in "[] x", fails the whole document.
        return at_ == text_.size();
    }

  private:
    std::u16string_view text_;
    std::size_t at_ = 0;

    // Returning int lets -1 mark the end, apart from every UTF-16 unit 0 through 0xFFFF.
    int Peek() const { return at_ < text_.size() ? text_[at_] : -1; }

    bool Consume(char16_t character)
    {
        if (Peek() != character)
            return false;
        ++at_;
        return true;
    }

    void SkipWhitespace()
    {
        // Only the four JSON whitespace characters are skipped.
        while (at_ < text_.size() && (text_[at_] == u' ' || text_[at_] == u'\t' ||
                                      text_[at_] == u'\n' || text_[at_] == u'\r'))
            ++at_;
    }

    // The depth passed here is the one a container opened by this value will have, since the
    // caller has already added one.
    bool ReadValue(Value& value, int depth)
    {
        SkipWhitespace();
        switch (Peek())
        {
        case '{':
            value.Kind = ValueKind::Container;
            return ReadObject(nullptr, depth);
        case '[':
            value.Kind = ValueKind::Container;
            return ReadArray(nullptr, depth);
        case '"':
            value.Kind = ValueKind::String;
            return ReadString(value.Text);
        case 't':
            value.Kind = ValueKind::True;
            return ReadLiteral(u"true");
        case 'f':
            value.Kind = ValueKind::False;
            return ReadLiteral(u"false");
        case 'n':
            value.Kind = ValueKind::Null;
            return ReadLiteral(u"null");
        // Anything else, including a digit or "-", is left to ReadNumber, which rejects what is
        // not a number.
        default:
            return ReadNumber(value);
        }
    }

    // With records, every element becomes a record, filled from its members if it is an object.
    bool ReadArray(MonitorControlsList* records, int depth)
    {
        // The root array is at depth 1, so 64 nested arrays are accepted and a 65th fails.
        if (depth > MaxNesting || !Consume(u'['))
            return false;
        SkipWhitespace();
        if (Consume(u']'))
            return true;
        for (;;)
        {
            SkipWhitespace();
            // Checked before another element is added, so an array of exactly MaxProfileRecords
            // elements passes, while one more fails the whole document instead of being cut short.
            if (records && records->size() == MaxProfileRecords)
                return false;
            MonitorControls* record = records ? &records->emplace_back() : nullptr;
            Value ignored;
            const bool read = record && Peek() == '{' ? ReadObject(record, depth + 1)
                                                      : ReadValue(ignored, depth + 1);
            if (!read)
                return false;
            SkipWhitespace();
            if (Consume(u']'))
                return true;
            // A trailing comma, as in "[1,]", fails: the next pass finds "]" where a value must
            // start.
            if (!Consume(u','))
                return false;
        }
    }

    // A repeated member assigns the field again, so the last one wins.
    bool ReadObject(MonitorControls* record, int depth)
    {
        if (depth > MaxNesting || !Consume(u'{'))
            return false;
        SkipWhitespace();
        if (Consume(u'}'))
            return true;
        for (;;)
        {
            SkipWhitespace();
            std::u16string name;
            // ReadString is entered only on a quote, because it skips that first unit unchecked.
            if (Peek() != '"' || !ReadString(name))
                return false;
            SkipWhitespace();
            if (!Consume(u':'))
                return false;
            Value value;
            if (!ReadValue(value, depth + 1))
                return false;
            // Fields are assigned as soon as they are read; a later error in the object leaves
            // them set, but the failed parse is then discarded whole.
            if (record)
                Assign(*record, name, value);
            SkipWhitespace();
            if (Consume(u'}'))
                return true;
            if (!Consume(u','))
                return false;
        }
    }

    // Names match exactly, case included, and unknown names are ignored. A text field takes a
    // string or becomes empty; an integer field takes a number, true gives 1, and false, null,
    // strings and containers give 0, so "Brightness": "50" stores 0.
    static void Assign(MonitorControls& record, std::u16string_view name, const Value& value)
    {
        const auto member =
            std::find_if(RecordMembers.begin(), RecordMembers.end(), [name](const Member& m) {
                return std::equal(name.begin(), name.end(), m.Name.begin(), m.Name.end());
            });
        if (member == RecordMembers.end())
            return;
        if (member->Text)
        {
            record.*member->Text = value.Kind == ValueKind::String ? value.Text : u"";
            return;
        }
        switch (value.Kind)
        {
        case ValueKind::Integer:
        case ValueKind::Float:
            record.*member->Integer = value.Integer;
            break;
        case ValueKind::True:
            record.*member->Integer = 1;
            break;
        default:
            record.*member->Integer = 0;
            break;
        }
    }

    bool ReadString(std::u16string& text)
    {
        ++at_;
        for (;;)
        {
            if (at_ == text_.size())
                return false;
            const char16_t character = text_[at_++];
            if (character == u'"')
                return true;
            // Raw units below 0x20 fail, since JSON requires them escaped.
            if (character < 0x20)
                return false;
            if (character != u'\\')
            {
                text += character;
                continue;
            }
            if (at_ == text_.size())
                return false;
            switch (text_[at_++])
            {
            case u'"':
                text += u'"';
                break;
            case u'\\':
                text += u'\\';
                break;
            case u'/':
                text += u'/';
                break;
            case u'b':
                text += u'\b';
                break;
            case u'f':
                text += u'\f';
                break;
            case u'n':
                text += u'\n';
                break;
            case u'r':
                text += u'\r';
                break;
            case u't':
                text += u'\t';
                break;
            case u'u': {
                if (text_.size() - at_ < 4)
                    return false;
                int unit = 0;
                for (int i = 0; i < 4; ++i)
                {
                    const int digit = HexDigit(text_[at_++]);
                    if (digit < 0)
                        return false;
                    unit = unit * 16 + digit;
                }
                text += static_cast<char16_t>(unit);
                break;
            }
            default:
                return false;
            }
        }
    }

    bool ReadLiteral(std::u16string_view word)
    {
        // substr stops at the text's end, so a cut-off "tru" compares unequal and fails.
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    bool ReadDigits()
    {
        if (!IsDigit(Peek()))
            return false;
        while (IsDigit(Peek()))
            ++at_;
        return true;
    }

    bool ReadNumber(Value& value)
    {
        const std::size_t start = at_;
        Consume(u'-');
        // JSON's form: a lone 0 or a run of digits, so "+1", ".5" and "1." fail, and "01" stops
        // after the 0, leaving the caller to fail on the "1".
        if (!Consume(u'0') && !ReadDigits())
            return false;
        bool isFloat = false;
        if (Consume(u'.'))
        {
            if (!ReadDigits())
                return false;
            isFloat = true;
        }
        if (Consume(u'e') || Consume(u'E'))
        {
            if (!Consume(u'+'))
                Consume(u'-');
            if (!ReadDigits())
                return false;
            isFloat = true;
        }
        // Only ASCII characters were accepted above.
        std::string number(text_.begin() + static_cast<std::ptrdiff_t>(start),
                           text_.begin() + static_cast<std::ptrdiff_t>(at_));
        // Any fraction or exponent makes a Float even when the value is integral: 1e2 goes through
        // the double and gives 100, and 2.9 gives 2.
        value.Kind = isFloat ? ValueKind::Float : ValueKind::Integer;
        value.Integer = isFloat ? TruncatedFloatValue(number) : IntegerValue(number);
        return true;
    }
};

} // namespace

// Member names in the order ProfileText writes them, built at compile time from WriteOrder and
// kept for the program's lifetime.
const std::array<std::string_view, ProfileMemberCount>& ProfileMemberOrder()
{
    static constexpr auto Names = [] {
        std::array<std::string_view, ProfileMemberCount> names{};
        for (std::size_t i = 0; i < ProfileMemberCount; ++i)
            names[i] = WriteOrder[i].Name;
        return names;
    }();
    return Names;
}

std::string ProfileText(const MonitorControlsList& list)
{
    // An empty list is written as "[]" with no line breaks; otherwise lines end in CR LF, records
    // are indented two spaces and members four.
    if (list.empty())
        return "[]";
    std::string text = "[";
    // A capacity guess only; longer text still grows the string.
    text.reserve(list.size() * 1024);
    for (std::size_t r = 0; r < list.size(); ++r)
    {
        if (r > 0)
            text += ',';
        text += "\r\n  {";
        for (std::size_t m = 0; m < WriteOrder.size(); ++m)
        {
            const Member& member = WriteOrder[m];
            if (m > 0)
                text += ',';
            text += "\r\n    \"";
            text += member.Name;
            text += '"';
            // Pads after the closing quote: "Name" gets 13 - 4 = 9 spaces.
            text.append(LongestName - member.Name.size(), ' ');
            text += ": ";
            // Every member of every record is written, whatever its value.
            if (member.Integer)
                AppendInteger(text, list[r].*member.Integer);
            else
                AppendString(text, list[r].*member.Text);
        }
        text += "\r\n  }";
    }
    text += "\r\n]";
    return text;
}

bool ParseProfile(std::string_view bytes, MonitorControlsList& list)
{
    const std::u16string text = FromUtf8(bytes);
    MonitorControlsList records;
    // Parsing fills a fresh list, so a malformed file leaves list untouched; any valid document
    // replaces it, and "[]" or a root object such as {} empties it.
    if (!JsonReader(text).ReadDocument(records))
        return false;
    list = std::move(records);
    return true;
}

bool SaveProfile(const MonitorControlsList& list, const std::u16string& path)
{
    // The reader's bounds: a file beyond them would replace the old profile with one that no
    // load accepts.
    if (path.empty() || list.size() > MaxProfileRecords)
        return false;
    const std::string text = ProfileText(list);
    // Measured on the UTF-8 bytes, the same bound LoadProfile hands ReadFileBytes.
    if (text.size() > MaxProfileBytes)
        return false;
    return platform::ReplaceFileContents(path, text);
}

bool LoadProfile(MonitorControlsList& list, const std::u16string& path)
{
    // An empty path fails before any file access, and list changes only through a successful
    // ParseProfile.
    if (path.empty())
        return false;
    std::string bytes;
    if (!platform::ReadFileBytes(path, MaxProfileBytes, bytes))
        return false;
    return ParseProfile(bytes, list);
}

} // namespace kelvora
