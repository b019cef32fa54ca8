#pragma once
// The memo dialog (日程表): creates a memo or edits one, on the computer or
// in the card, and writes it to the card through the memo component. Its
// rules are in browser/rules/MemoRules.
#include <QDialog>
#include <array>
#include <optional>

#include "browser/editors/EditorContext.h"
#include "browser/rules/MemoRules.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QRadioButton;
class QTimeEdit;

namespace korven::shell {
class CSkinEdit;
}

namespace korven::browser {

class CMemoDialog final : public QDialog {
    Q_OBJECT
public:
    // memo null: a new memo, on the card when cardPreselected and the card
    // has room.
    CMemoDialog(const EditorContext& context, MemoEntry* memo, bool cardPreselected, QWidget* parent = nullptr);

    // After OK: the memo added to the store, or the one edited in place.
    MemoEntry* record() const { return result_; }

    QRadioButton* computerRadio() const { return computer_; }
    QRadioButton* cardRadio() const { return card_; }
    QComboBox* cycleList() const { return cycle_; }
    QDateEdit* startDate() const { return start_; }
    QDateEdit* endDate() const { return end_; }
    QTimeEdit* alarmTime() const { return alarm_; }
    shell::CSkinEdit* titleField() const { return title_; }
    QCheckBox* dayBox(int weekday) const { return days_[std::size_t(weekday)]; }
    QLabel* usedFreeLabel() const { return usedFree_; }

    void accept() override;

private:
    void build();
    void readCardCount();
    void onComputerChosen();
    void onCardChosen();
    void onCycleChanged(int cycle);
    void setStartToNow(const platform::LocalTime& now);
    void showUsedFree();
    MemoFields fields() const;
    platform::LocalTime cardNow() const;
    void warn(unsigned id);
    bool write(MemoEntry& record, bool isNew);

    EditorContext context_;
    MemoEntry* memo_;
    std::optional<StorageFill> fill_;
    bool startOnCard_ = false;
    MemoEntry* result_ = nullptr;

    QRadioButton* computer_ = nullptr;
    QRadioButton* card_ = nullptr;
    QComboBox* cycle_ = nullptr;
    QDateEdit* start_ = nullptr;
    QDateEdit* end_ = nullptr;
    QTimeEdit* alarm_ = nullptr;
    shell::CSkinEdit* title_ = nullptr;
    std::array<QCheckBox*, 7> days_{};
    QLabel* usedFree_ = nullptr;
};

}  // namespace korven::browser
