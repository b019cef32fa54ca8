/*
 * Keeps the list in a settings file that is opened anew for each call, so no copy stays in memory.
 * Both add and remove read the whole list through files, change it and hand it to store, which
 * rewrites the group.
 */
#include "browser/RecentFiles.h"

#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <memory>

namespace korven::browser {
namespace {

constexpr char kGroup[] = "Recent File List";

std::unique_ptr<QSettings> open(const QString& file) {
    if (file.isEmpty())
        return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("korven"),
                                           QStringLiteral("korven"));
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

}  // namespace

std::vector<QString> withRecentFile(std::vector<QString> list, const QString& path) {
    // Erasing before inserting makes a known path move up instead of appearing twice: A, B, C with
    // C added gives C, A, B.
    std::erase(list, path);
    list.insert(list.begin(), path);
    if (list.size() > kRecentFileCount) list.resize(kRecentFileCount);
    return list;
}

RecentFiles::RecentFiles(QString settingsFile) : settingsFile_(std::move(settingsFile)) {}

std::vector<QString> RecentFiles::files() const {
    auto settings = open(settingsFile_);
    settings->beginGroup(QString::fromLatin1(kGroup));
    std::vector<QString> list;
    for (std::size_t i = 1; i <= kRecentFileCount; ++i) {
        const QString path = settings->value(QStringLiteral("File%1").arg(i)).toString();
        // Empty and repeated entries are dropped, so gaps in the numbering close at the next
        // store.
        if (!path.isEmpty() && std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
    }
    return list;
}

void RecentFiles::add(const QString& path) { store(withRecentFile(files(), QFileInfo(path).absoluteFilePath())); }

void RecentFiles::remove(const QString& path) {
    std::vector<QString> list = files();
    std::erase(list, path);
    store(list);
}

void RecentFiles::store(const std::vector<QString>& list) {
    auto settings = open(settingsFile_);
    settings->beginGroup(QString::fromLatin1(kGroup));
    // An empty key removes everything in the current group, so a shorter list leaves no old FileN
    // entries behind.
    settings->remove(QString());
    for (std::size_t i = 0; i < list.size(); ++i) settings->setValue(QStringLiteral("File%1").arg(i + 1), list[i]);
}

}  // namespace korven::browser
