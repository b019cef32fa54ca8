#pragma once
// The phonebook's duplicate contacts: each group of entries that are one
// person, a preview of what merging it keeps, takes in and removes, and
// Merge or Undo of the last merge. The dialog only chooses: the window
// asks for confirmation and runs the change once it is closed, as it runs
// every card operation.
#include <QDialog>
#include <vector>

#include "store/DuplicateContacts.h"

class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace korven::store {
class CInfoStore;
}

namespace korven::browser {

class CDuplicatesDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Close, Merge, Undo };

    CDuplicatesDialog(const store::CInfoStore& store, bool canUndo, QWidget* parent = nullptr);

    Choice choice() const { return choice_; }
    // The entries of the group chosen to merge, as they are in the store.
    std::vector<const PhonebookEntry*> chosenGroup() const;

    QListWidget* groups() const { return list_; }
    QPlainTextEdit* preview() const { return preview_; }
    QPushButton* mergeButton() const { return merge_; }
    QPushButton* undoButton() const { return undo_; }

private:
    void showPreview();
    void choose(Choice choice);

    std::vector<const PhonebookEntry*> entries_;  // the store's, in its order
    std::vector<store::DuplicateGroup> found_;
    QListWidget* list_ = nullptr;
    QPlainTextEdit* preview_ = nullptr;
    QPushButton* merge_ = nullptr;
    QPushButton* undo_ = nullptr;
    Choice choice_ = Choice::Close;
};

}  // namespace korven::browser
