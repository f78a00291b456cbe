#pragma once

#include <QLatin1String>
#include <QString>

namespace rendolia {

// How a stored value is read.
enum class TSettingReader {
    Text,   // as stored; a missing value reads as empty text
    Number, // a decimal whole number, sign allowed; missing, or no such number, reads as the default
};

// One value of the settings store: its name, how it is read, what a missing value reads as.
struct TSetting final {
    const char *Name;
    TSettingReader Reader;
    int Default; // numbers only
    QString Key() const { return QLatin1String(Name); }
};

// Every value the program reads or writes, each named once.
namespace Stored {

// Under the program's own key.
inline constexpr TSetting Language{"Language", TSettingReader::Text, 0};
inline constexpr TSetting InstallLanguage{"InstallLanguage", TSettingReader::Text, 0};
inline constexpr TSetting OutFormat{"IOutFormat", TSettingReader::Number, 0};
inline constexpr TSetting OutSize{"IOutSize", TSettingReader::Text, 0};
inline constexpr TSetting OutQuality{"IOutQuality", TSettingReader::Number, 8};
inline constexpr TSetting OutSizeLimit{"IOutSizeLimit", TSettingReader::Text, 0}; // "16 MB"; empty: none
inline constexpr TSetting SoundEnabled{"SoundEnabled", TSettingReader::Number, 1};
inline constexpr TSetting SourceFolder{"SourceFolder", TSettingReader::Text, 0}; // where the Open dialog was last used
inline constexpr TSetting AutoUpdateCheck{"AutoUpdateCheck", TSettingReader::Number, 1};
inline constexpr TSetting LastCheckDay{"LastFUDate", TSettingReader::Number, 0};
inline constexpr TSetting CountingEnded{"atinmb", TSettingReader::Text, 0};
inline constexpr TSetting StartCount{"inmb", TSettingReader::Number, 0};

// Under the keys of the maker's download managers, asked in this order.
inline constexpr const char *DownloadManagers[] = {"Tugboat Fetch", "Swiftline Grabber"};
inline constexpr TSetting ManagerProgram{"ExeFile", TSettingReader::Text, 0};

} // namespace Stored

// A stored text read as the setting's number: its default when the text is no
// decimal whole number.
int NumberOf(const QString &Text, const TSetting &Setting);

} // namespace rendolia
