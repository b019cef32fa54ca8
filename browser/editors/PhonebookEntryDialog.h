#pragma once
// The phonebook entry dialog (电话簿): creates an entry or edits one, on the
// computer or in a card storage, and writes it to the card through the
// phonebook component. Its rules are in browser/rules/EntryRules.
#include <QDialog>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "browser/editors/EditorContext.h"

class QComboBox;
class QLabel;

namespace korven::shell {
class CSkinEdit;
}

namespace korven::browser {

class CPhonebookEntryDialog final : public QDialog {
    Q_OBJECT
public:
    // entry null: a new entry, stored in preselected (a storage index) when
    // the card offers it. groupNames: the store's groups in order.
    CPhonebookEntryDialog(const EditorContext& context, PhonebookEntry* entry, std::vector<std::u16string> groupNames,
                          int preselected, QWidget* parent = nullptr);

    // After OK: the entry added to the store, or the one edited in place.
    PhonebookEntry* record() const { return result_; }

    shell::CSkinEdit* nameField() const { return name_; }
    shell::CSkinEdit* mobileField() const { return mobile_; }
    shell::CSkinEdit* homeField() const { return home_; }
    shell::CSkinEdit* officeField() const { return office_; }
    shell::CSkinEdit* emailField() const { return email_; }
    shell::CSkinEdit* faxField() const { return fax_; }
    QComboBox* storageList() const { return storage_; }
    QComboBox* groupList() const { return group_; }
    QLabel* usedFreeLabel() const { return usedFree_; }
    // Picks a storage index as the user does in the list.
    bool chooseStorage(int index);

    void accept() override;

private:
    void build();
    void readCardCounts();
    void applyStorage(int index);
    int nameLimitOf(int index) const;
    int currentStorage() const;
    EntryFields fields() const;
    std::optional<StorageFill> fillOf(int index) const;
    void warn(const QString& text, bool syncTitle = false);
    bool writeNew(PhonebookEntry record, int index);
    bool writeInPlace(int index);

    EditorContext context_;
    PhonebookEntry* entry_;
    std::vector<std::u16string> groupNames_;
    std::array<std::optional<StorageFill>, kStorageIndexCount> fills_{};
    // The longest name each card storage takes, as it reported it.
    std::array<std::optional<int>, kStorageIndexCount> nameLimits_{};
    int startStorage_ = 0;
    PhonebookEntry* result_ = nullptr;

    shell::CSkinEdit* name_ = nullptr;
    shell::CSkinEdit* mobile_ = nullptr;
    shell::CSkinEdit* home_ = nullptr;
    shell::CSkinEdit* office_ = nullptr;
    shell::CSkinEdit* email_ = nullptr;
    shell::CSkinEdit* fax_ = nullptr;
    QLabel* faxLabel_ = nullptr;
    QLabel* groupLabel_ = nullptr;
    QComboBox* group_ = nullptr;
    QComboBox* storage_ = nullptr;
    QLabel* usedFree_ = nullptr;
};

}  // namespace korven::browser
