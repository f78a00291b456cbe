#pragma once

#include "Error.h"

#include <QHash>
#include <QString>

#include <array>
#include <functional>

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
    MsgUnknownError = 13040,
    MsgCannotOpenFile = 13041, // %1: the file, %2: the system's reason
    MsgCannotReadFile = 13042, // %1: the file, %2: the system's reason
    MsgNoApplication = 13043,  // %1: the file
    MsgHelpBack = 13050,       // the help window's buttons
    MsgHelpForward = 13051,
    MsgHelpContents = 13052,
    MsgPercent = 13060,     // %1: a share of the run, 0 to 100
    MsgSecondsLeft = 13061, // %1: seconds
    MsgMinutesLeft = 13062, // %1: minutes
    MsgHoursLeft = 13063,   // %1: hours, %2: minutes
    MsgNotifyOpen = 13064,
    MsgNotifyShowInFolder = 13065,
    MsgListSummary = 13070, // %1 converted, %2 skipped, %3 failed
    MsgFileWaiting = 13071,
    MsgFileConverting = 13072, // %1: the percentage, or nothing
    MsgFileConverted = 13073,
    MsgFileFailed = 13074,
    MsgFileSkipped = 13075,
    MsgFilesRefused = 13076, // %1: the files' names
    MsgEachBesideItsSource = 13077,
    MsgQuitDuringRun = 13080,
    MsgCheckingUpdates = 13081,
    MsgOutputExistsOffer = 13082, // %1: the output file's name
    MsgSaveAs = 13083,            // %1: the free name offered
    MsgNoEncoder = 13100,         // a format's hint: %1 the format, %2 the encoders it lacks
    MsgEncoderOr = 13101,         // between those encoders' names
    MsgLargerThanSource = 13140,  // %1: how many times the source's size, e.g. "3.2"
    MsgLargerCount = 13141,       // %1: how many new files are larger than their source
    MsgWholeHoursLeft = 13150,    // %1: hours, when no minutes are left over
    MsgAboutTitle = 13151,        // the About window
    MsgAboutOk = 13152,
    MsgAboutVersion = 13153,      // %1: the version
    MsgAboutRights = 13154,       // %1: the copyright years
    MsgAboutDevelopers = 13155,   // the credits, line by line
    MsgAboutDeveloper1 = 13156,
    MsgAboutDeveloper2 = 13157,
    MsgAboutThanks = 13158,
    MsgAboutThanks1 = 13159,
    MsgAboutThanks2 = 13160,
    MsgAboutLicence = 13161,
    MsgFailedBecause = 13162,     // %1: the engine's reason for a failed file
    MsgFileLine = 13163,          // a list row: %1 the file's name, %2 its state
    MsgFilterVideo = 13164,       // the file dialogs: the video formats' entry
    MsgFilterAllFiles = 13165,
    MsgFilterMp4 = 13166,         // each format's entry: the format table's FilterTextKey
    MsgFilterFlv = 13167,
    MsgFilterMkv = 13168,
    MsgFilterMpg = 13169,
    MsgFilterAvi = 13170,
    MsgFilterMov = 13171,
    MsgFilterWmv = 13172,
    MsgFilter3gp = 13173,
    MsgFilterMp3 = 13174,
    MsgFilterWebm = 13175,
    MsgFilterGif = 13176,
    MsgNothingToConvert = 13200,  // Convert with no file waiting: why nothing happens
    MsgNoFileManager = 13201,     // %1: the folder nothing could show
    MsgStatusName = 12120,        // the status line and the progress bar, for screen readers
    MsgProgressName = 12121,
    MsgNoSizeLimit = 12131,        // the size limit box's first entry
    MsgSizeLimitHint = 12132,
    MsgSizeLimitNotForFormat = 12133, // %1: the format's caption
    MsgBadSizeLimit = 13120,
    MsgSizeShortfall = 13121,      // %1: the source's length, %2: the limit, %3: kbit/s
    MsgLengthHours = 13122,        // %1: hours, %2: minutes
    MsgLengthMinutes = 13123,      // %1: minutes, %2: seconds
    MsgLengthSeconds = 13124,      // %1: seconds
    MsgFrameMadeSmaller = 13125,   // %1: the frame, e.g. "854x480"
    MsgSourceEndedShort = 13230,   // beside a success: %1 where the source ended, %2 the length it announced
    MsgLeftoverRemoved = 13231,    // a killed run's unfinished file at the output was removed
    MsgSourceGone = 13290,         // a failed file's reason: its source went or became something else while it waited
    MsgFileMissing = 13260,        // a kept list's file that is gone since
    MsgWhenDone = 12160,           // the list's choice of what the machine does at its end
    MsgWhenDoneNothing = 12161,
    MsgWhenDoneSuspend = 12162,
    MsgWhenDonePowerOff = 12163,
    MsgWhenDoneHint = 12164,
    MsgSuspendCountdown = 13265,   // %1: the seconds left before the machine is suspended
    MsgPowerOffCountdown = 13266,  // %1: the seconds left before the machine powers off
    MsgSuspendRefused = 13267,
    MsgPowerOffRefused = 13268,
    MsgStaysOnForFailure = 13269,  // after a list's summary when a file failed
    MsgTracksHint = 12151,         // the Tracks button, and its dialog's texts
    MsgTracksTitle = 12152,
    MsgSoundTrack = 12153,
    MsgSubtitleTracks = 12154,
    MsgTrackDefault = 12155,       // a track the source marks as its default
    MsgTrackMono = 12156,
    MsgTrackStereo = 12157,
    MsgTrackChannels = 12158,      // %1: the number of channels
    MsgPictureSubtitlesRefused = 13250, // %1: the format's caption, %2: the subtitle tracks
    MsgTracksNothingToChoose = 13251,
    MsgTracksForList = 13252,
    MsgTracksReading = 13253,
    MsgTracksUnreadable = 13254,
    MsgNoSubtitlesInFormat = 13255, // %1: the format's caption
    MsgTextSubtitlesOnly = 13256,   // %1: the format's caption
    MsgPartFromHint = 12142,       // the part of the source: the From and To boxes' hints and prompts
    MsgPartToHint = 12143,
    MsgPartFromPrompt = 12144,
    MsgPartToPrompt = 12145,
    MsgPartNotForList = 12146,     // both boxes' hint while a list is shown
    MsgPartUnreadable = 13240,     // %1: the text typed
    MsgPartPastEnd = 13241,        // %1: the time typed, %2: the source's length
    MsgPartToNotAfterFrom = 13242, // %1: the start typed, %2: the end typed
    MsgNoLogKept = 13295,          // beside any end: the converter's messages could not be kept in a log
};

// The kept texts in the order they are taken.
inline constexpr auto KeptMessages = std::to_array<TMessageKey>({
    MsgBadFrameSize,   MsgOutputExists,   MsgConverting,    MsgCancelled,      MsgEmptyOutput,
    MsgNoOutput,       MsgConverted,      MsgUpdateOffer,   MsgUpdateQuestion, MsgQualityHint,
    MsgNoNewerVersion, MsgNoUpdateAnswer, MsgUnknownError,  MsgCannotOpenFile, MsgCannotReadFile,
    MsgNoApplication,  MsgHelpBack,       MsgHelpForward,   MsgHelpContents,   MsgPercent,
    MsgSecondsLeft,    MsgMinutesLeft,    MsgHoursLeft,     MsgNotifyOpen,     MsgNotifyShowInFolder,
    MsgListSummary,    MsgFileWaiting,    MsgFileConverting, MsgFileConverted, MsgFileFailed,
    MsgFileSkipped,    MsgFilesRefused,   MsgEachBesideItsSource, MsgNoEncoder, MsgEncoderOr,
    MsgQuitDuringRun,  MsgCheckingUpdates, MsgOutputExistsOffer, MsgSaveAs,     MsgStatusName,
    MsgProgressName,   MsgLargerThanSource, MsgLargerCount, MsgNoSizeLimit, MsgSizeLimitHint,
    MsgSizeLimitNotForFormat, MsgBadSizeLimit, MsgSizeShortfall, MsgLengthHours, MsgLengthMinutes,
    MsgLengthSeconds,  MsgFrameMadeSmaller, MsgWholeHoursLeft,
    MsgAboutTitle,     MsgAboutOk,        MsgAboutVersion,  MsgAboutRights,    MsgAboutDevelopers,
    MsgAboutDeveloper1, MsgAboutDeveloper2, MsgAboutThanks, MsgAboutThanks1,   MsgAboutThanks2,
    MsgAboutLicence,   MsgFailedBecause,  MsgFileLine,      MsgFilterVideo,    MsgFilterAllFiles,
    MsgFilterMp4,      MsgFilterFlv,      MsgFilterMkv,     MsgFilterMpg,      MsgFilterAvi,
    MsgFilterMov,      MsgFilterWmv,      MsgFilter3gp,     MsgFilterMp3,      MsgFilterWebm,
    MsgFilterGif,      MsgNothingToConvert, MsgNoFileManager, MsgSourceEndedShort, MsgLeftoverRemoved,
    MsgSourceGone, MsgFileMissing,
    MsgWhenDone,       MsgWhenDoneNothing, MsgWhenDoneSuspend, MsgWhenDonePowerOff, MsgWhenDoneHint,
    MsgSuspendCountdown, MsgPowerOffCountdown, MsgSuspendRefused, MsgPowerOffRefused, MsgStaysOnForFailure,
    MsgTracksHint,     MsgTracksTitle,    MsgSoundTrack,    MsgSubtitleTracks, MsgTrackDefault,   MsgTrackMono,
    MsgTrackStereo,    MsgTrackChannels,  MsgPictureSubtitlesRefused, MsgTracksNothingToChoose, MsgTracksForList,
    MsgTracksReading,  MsgTracksUnreadable, MsgNoSubtitlesInFormat, MsgTextSubtitlesOnly,
    MsgPartFromHint,   MsgPartToHint,     MsgPartFromPrompt, MsgPartToPrompt,   MsgPartNotForList,
    MsgPartUnreadable, MsgPartPastEnd,    MsgPartToNotAfterFrom, MsgNoLogKept});

// What a kept text says where the language file lacks it: English for the texts
// that explain an error or ask a question, which must never be empty; empty for the others.
QString BuiltInText(TMessageKey Key);

// An error's text in the window's language: the kept text of its key filled with
// its values; its own text when it has no key.
QString ErrorText(const TRendoliaError &Error, const QHash<int, QString> &Messages);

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

// The help file of a language: its own ("rendolia_de.chm" for German) when HasHelp
// finds it, else the site's help file.
QString ChooseHelpFile(const QString &LanguageName, const std::function<bool(const QString &)> &HasHelp);

} // namespace rendolia
