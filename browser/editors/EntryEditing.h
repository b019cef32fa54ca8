#pragma once
// The list's New and Edit commands: they collect what the editors need,
// run the phonebook entry or memo dialog, and bring the list, the group
// counts and the category tree up to date after OK.
#include <QObject>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

namespace korven::browser {

class CInfoListView;
class CSMSDoc;
struct EditorContext;

class EntryEditing final : public QObject {
    Q_OBJECT
public:
    // Answers New and Edit on the document's router; the list clears them
    // when it goes.
    EntryEditing(CInfoListView& list, CSMSDoc& doc);

    void newEntry();
    void newPhonebookEntry(int storageIndex);
    void newMemo(bool onCard);
    void edit();

private:
    EditorContext context() const;
    // The known groups' names; when none is known and the card is ready,
    // the load command given (0: none) runs first.
    // True when the groups are known (or need not be); otherwise loads them
    // with loadWhenNone as an operation of the window and runs then again
    // once it has ended.
    bool groupsReady(unsigned loadWhenNone, std::function<void()> then);
    std::vector<std::u16string> groupNames() const;
    bool groupsAsked_ = false;  // asked once for the command running again
    void afterPhonebookChange();

    CInfoListView& list_;
    CSMSDoc& doc_;
};

}  // namespace korven::browser
