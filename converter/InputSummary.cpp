#include "InputSummary.h"

#include <vector>

namespace rendolia::front {

namespace {

constexpr std::string_view InputHead = "Input #0, ";
constexpr std::string_view StreamHead = "Stream #0:";
constexpr auto None = std::string_view::npos;

bool StartsWith(std::string_view Text, std::string_view Head)
{
    return Text.substr(0, Head.size()) == Head;
}

bool EndsWith(std::string_view Text, std::string_view Tail)
{
    return Text.size() >= Tail.size() && Text.substr(Text.size() - Tail.size()) == Tail;
}

bool AllDigits(std::string_view Text, std::size_t Most)
{
    return !Text.empty() && Text.size() <= Most && Text.find_first_not_of("0123456789") == None;
}

// The account's lines: its head, then each indented line, up to the first
// line that is not part of it; nothing while that line has not begun.
std::optional<std::vector<std::string_view>> SummaryLines(std::string_view Messages)
{
    std::size_t Begin = 0;
    if (!StartsWith(Messages, InputHead)) {
        Begin = Messages.find("\nInput #0, ");
        if (Begin == None)
            return std::nullopt;
        ++Begin;
    }
    std::vector<std::string_view> Lines;
    for (;;) {
        const std::size_t End = Messages.find('\n', Begin);
        if (End == None)
            return std::nullopt;
        Lines.push_back(Messages.substr(Begin, End - Begin));
        Begin = End + 1;
        if (Begin == Messages.size())
            return std::nullopt;
        if (Messages[Begin] != ' ')
            return Lines;
    }
}

// The items of a list the engine prints as "a (b, c), d [e]"; nothing when
// its brackets do not pair.
std::optional<std::vector<std::string_view>> Items(std::string_view Text)
{
    std::vector<std::string_view> Parts;
    int Depth = 0;
    std::size_t Begin = 0;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const char C = Text[I];
        if (C == '(' || C == '[') {
            ++Depth;
        } else if (C == ')' || C == ']') {
            if (--Depth < 0)
                return std::nullopt;
        } else if (C == ',' && Depth == 0 && I + 1 < Text.size() && Text[I + 1] == ' ') {
            Parts.push_back(Text.substr(Begin, I - Begin));
            Begin = ++I + 1;
        }
    }
    if (Depth != 0)
        return std::nullopt;
    Parts.push_back(Text.substr(Begin));
    return Parts;
}

// A rate as the engine prints it ("25", "29.97", "90k", "0.0010") as the
// probe's fraction.
std::optional<std::string> PrintedRate(std::string_view Text)
{
    if (EndsWith(Text, "k") && AllDigits(Text.substr(0, Text.size() - 1), 6))
        return std::string(Text.substr(0, Text.size() - 1)) + "000/1";
    const std::size_t Dot = Text.find('.');
    if (Dot == None)
        return AllDigits(Text, 9) ? std::optional(std::string(Text) + "/1") : std::nullopt;
    const std::string_view Whole = Text.substr(0, Dot);
    const std::string_view Fraction = Text.substr(Dot + 1);
    if (!AllDigits(Whole, 6) || (Fraction.size() != 2 && Fraction.size() != 4) || !AllDigits(Fraction, 4))
        return std::nullopt;
    const std::string Digits = std::string(Whole) + std::string(Fraction);
    if (Fraction.size() == 4)
        return Digits + "/10000";
    // Hundredths that round a rate of N*1000/1001 are that rate.
    const long long Hundredths = std::stoll(Digits);
    const long long Frames = (Hundredths * 1001 + 50000) / 100000;
    if (Frames > 0 && (Frames * 200000 + 1001) / 2002 == Hundredths)
        return std::to_string(Frames * 1000) + "/1001";
    return Digits + "/100";
}

// "yuv420p10le(tv, bt2020nc/bt2020/smpte2084, progressive)": the field
// order and the colour, as the probe names them.
bool ReadPictureDetail(std::string_view Detail, TStreamFields &Fields)
{
    static const std::pair<std::string_view, const char *> Orders[] = {{"progressive", "progressive"},
                                                                       {"top first", "tt"},
                                                                       {"bottom first", "bb"},
                                                                       {"top coded first (swapped)", "tb"},
                                                                       {"bottom coded first (swapped)", "bt"}};
    static const std::string_view Others[] = {"left",       "center", "topleft",    "top",
                                              "bottomleft", "bottom", "unspecified"};
    const auto List = Items(Detail);
    if (!List)
        return false;
    bool Colour = false;
    for (const std::string_view Item : *List) {
        bool Known = EndsWith(Item, " bpc");
        if (Item == "tv" || Item == "pc") {
            Fields["color_range"] = std::string(Item);
            Known = true;
        }
        for (const auto &[Printed, Name] : Orders)
            if (Item == Printed) {
                Fields["field_order"] = Name;
                Known = true;
            }
        for (const std::string_view Other : Others)
            Known = Known || Item == Other;
        if (Known)
            continue;
        // The colour: matrix, primaries and transfer, or one name for all three.
        if (Colour || Item.empty() || Item.find_first_of(" ()") != None)
            return false;
        Colour = true;
        const std::size_t First = Item.find('/');
        const std::size_t Second = First == None ? None : Item.find('/', First + 1);
        if (First == None) {
            Fields["color_space"] = Fields["color_primaries"] = Fields["color_transfer"] = std::string(Item);
        } else if (Second != None && Item.find('/', Second + 1) == None) {
            Fields["color_space"] = std::string(Item.substr(0, First));
            Fields["color_primaries"] = std::string(Item.substr(First + 1, Second - First - 1));
            Fields["color_transfer"] = std::string(Item.substr(Second + 1));
        } else {
            return false;
        }
    }
    return true;
}

// "Stream #0:1[0x1c0](eng): Audio: mp2, 44100 Hz, mono, s16p, 384 kb/s":
// the stream's index and fields.
std::optional<std::pair<int, TStreamFields>> ReadStreamLine(std::string_view Line)
{
    Line.remove_prefix(StreamHead.size());
    const std::size_t IndexEnd = Line.find_first_not_of("0123456789");
    const std::size_t Colon = Line.find(": ");
    if (IndexEnd == None || !AllDigits(Line.substr(0, IndexEnd), 4) || Colon == None)
        return std::nullopt;
    const std::string_view Rest = Line.substr(Colon + 2);
    const std::size_t KindEnd = Rest.find(": ");
    if (KindEnd == None)
        return std::nullopt;
    const std::string_view Kind = Rest.substr(0, KindEnd);
    const std::string_view Body = Rest.substr(KindEnd + 2);
    const auto List = Items(Body);
    if (!List)
        return std::nullopt;

    TStreamFields Fields;
    Fields["index"] = std::string(Line.substr(0, IndexEnd));
    // "1[0x1c0](eng): ": the language, as the probe gives its tag.
    const std::string_view Head = Line.substr(IndexEnd, Colon - IndexEnd);
    const std::size_t Language = Head.find('(');
    if (Language != None && EndsWith(Head, ")"))
        Fields["tag:language"] = std::string(Head.substr(Language + 1, Head.size() - Language - 2));
    Fields["codec_type"] = Kind == "Video" ? "video" : Kind == "Audio" ? "audio" : Kind == "Subtitle" ? "subtitle" : "other";
    Fields["disposition:attached_pic"] = Body.find("(attached pic)") == None ? "0" : "1";
    Fields["disposition:default"] = Body.find("(default)") == None ? "0" : "1";
    // "h264 (High) (avc1 / 0x31637661)": the decoder's name first.
    if (Kind == "Video" || Kind == "Subtitle")
        Fields["codec_name"] = std::string(List->front().substr(0, List->front().find(' ')));
    if (Kind == "Video")
        Fields["field_order"] = "unknown";
    for (std::size_t I = 0; I < List->size(); ++I) {
        const std::string_view Item = (*List)[I];
        const std::size_t Space = Item.find(' ');
        const std::string_view First = Item.substr(0, Space);
        const std::string_view Second = Space == None ? std::string_view() : Item.substr(Space + 1);
        const std::size_t Open = Item.find('(');
        if (Kind == "Video" && I == 1 && Open != None && Open < Space && EndsWith(Item, ")")) {
            if (!ReadPictureDetail(Item.substr(Open + 1, Item.size() - Open - 2), Fields))
                return std::nullopt;
        } else if (Kind == "Video" && First.find('x') != None) {
            const std::size_t X = First.find('x');
            if (AllDigits(First.substr(0, X), 9) && AllDigits(First.substr(X + 1), 9)) {
                Fields["width"] = std::string(First.substr(0, X));
                Fields["height"] = std::string(First.substr(X + 1));
            }
        } else if (Kind == "Video" && (StartsWith(Second, "fps") || StartsWith(Second, "tbr"))) {
            const auto Rate = PrintedRate(First);
            if (!Rate)
                return std::nullopt;
            Fields[StartsWith(Second, "fps") ? "avg_frame_rate" : "r_frame_rate"] = *Rate;
        } else if (Kind == "Audio" && Second == "Hz" && AllDigits(First, 9)) {
            Fields["sample_rate"] = std::string(First);
        } else if (Kind == "Audio" && (Item == "mono" || Item == "1 channels")) {
            Fields["channels"] = "1"; // all the front asks of the channels
        }
    }
    return std::make_pair(std::stoi(std::string(Line.substr(0, IndexEnd))), std::move(Fields));
}

} // namespace

bool HoldsInputSummary(std::string_view Messages)
{
    return SummaryLines(Messages).has_value();
}

std::optional<TSourceDescription> ReadInputSummary(std::string_view Messages, const std::string &Source,
                                                  int ChosenSound)
{
    // The whole source name on the head line: a name across lines, whose
    // next lines could pass for streams, never matches.
    const auto Lines = SummaryLines(Messages);
    if (!Lines || !EndsWith(Lines->front(), "from '" + Source + "':"))
        return std::nullopt;
    std::map<int, TStreamFields> Streams;
    for (std::size_t I = 1; I < Lines->size(); ++I) {
        const std::string_view Line = (*Lines)[I];
        const std::size_t Indent = Line.find_first_not_of(' ');
        // Streams stand two spaces in, or four in older engines.
        if ((Indent != 2 && Indent != 4) || !StartsWith(Line.substr(Indent), StreamHead))
            continue;
        const auto Stream = ReadStreamLine(Line.substr(Indent));
        if (!Stream)
            return std::nullopt;
        // A stream in several programs is listed under each, alike.
        const auto [At, New] = Streams.try_emplace(Stream->first, Stream->second);
        if (!New && At->second != Stream->second)
            return std::nullopt;
    }
    std::vector<TStreamFields> InOrder;
    for (auto &[Index, Fields] : Streams)
        InOrder.push_back(std::move(Fields));
    return DescribeStreams(InOrder, ChosenSound);
}

} // namespace rendolia::front
