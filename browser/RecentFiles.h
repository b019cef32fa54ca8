#pragma once
// The information window's recent-file list: the four message store files
// last opened or saved, newest first, kept in the user's settings
// (~/.config/korven/korven.ini, "Recent File List" File1..File4, as the
// framework keeps its list) and shown at the end of the File menu.
#include <QString>
#include <vector>

namespace korven::browser {

inline constexpr std::size_t kRecentFileCount = 4;

// The list with path in front: once, and no longer than four.
std::vector<QString> withRecentFile(std::vector<QString> list, const QString& path);

class RecentFiles {
public:
    // settingsFile empty: the user's settings.
    explicit RecentFiles(QString settingsFile = {});

    std::vector<QString> files() const;
    void add(const QString& path);
    // A file that could not be opened leaves the list.
    void remove(const QString& path);

private:
    void store(const std::vector<QString>& list);

    QString settingsFile_;
};

}  // namespace korven::browser
