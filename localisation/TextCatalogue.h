#pragma once

#include <QString>

#include <array>

namespace rendolia {

// The kept message texts, by their keys in the language file.
enum TMessageKey : int {
    MsgBadFrameSize = 13011,
    MsgOutputExists = 13012, // %1: the output file's name
    MsgConverting = 13013,
    MsgCancelled = 13014,
    MsgEmptyOutput = 13015,
    MsgNoOutput = 13016,
    MsgConverted = 13017,
    MsgUpdateOffer = 13030, // %1: the offered version
    MsgUpdateQuestion = 13031,
    MsgNoNewerVersion = 13032,
    MsgNoUpdateAnswer = 13033,
    MsgQualityHint = 12071, // %1: the quality position
    MsgPercent = 13060,     // %1: a share of the run, 0 to 100
    MsgSecondsLeft = 13061, // %1: seconds
    MsgMinutesLeft = 13062, // %1: minutes
    MsgHoursLeft = 13063,   // %1: hours, %2: minutes
    MsgNotifyOpen = 13064,
    MsgNotifyShowInFolder = 13065,
};

// The kept texts in the order they are taken.
inline constexpr std::array<TMessageKey, 18> KeptMessages = {
    MsgBadFrameSize, MsgOutputExists, MsgConverting,     MsgCancelled,      MsgEmptyOutput, MsgNoOutput,
    MsgConverted,    MsgUpdateOffer,  MsgUpdateQuestion, MsgQualityHint,    MsgNoNewerVersion, MsgNoUpdateAnswer,
    MsgPercent,      MsgSecondsLeft,  MsgMinutesLeft,    MsgHoursLeft,      MsgNotifyOpen,  MsgNotifyShowInFolder};

// The language file section a key stands in: 11xxx MainMenu, 12xxx MainForm, 13xxx GeneralMessages.
int SectionOfKey(int Key);

// "Ukrainian", "Russian" and "Belarusian" (exactly) use the Russian site and Russian texts.
bool IsRussianFamily(const QString &LanguageName);

// The help file, home page and update address that go with a language.
struct TSiteChoice {
    QString HelpFile;
    QString HomePageUrl;
    QString UpdateUrl;
};
TSiteChoice ChooseSite(const QString &LanguageName, const QString &SiteRoot);

} // namespace rendolia
