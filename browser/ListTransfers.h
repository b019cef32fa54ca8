#pragma once
// The list's storage commands: copy to another storage (also by dragging
// rows onto the tree), synchronise memos, export and import vCalendar,
// iCalendar and vCard files. The operations are transfer/'s; this asks for
// folders and files and hands them the selected records.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "browser/rules/ListRows.h"
#include "store/DownloadUi.h"
#include "transfer/ContactMerge.h"
#include "transfer/TransferContext.h"

class QWidget;

namespace korven::browser {

class CSMSDoc;

class CListTransfers {
public:
    CListTransfers(CSMSDoc& doc, store::DownloadUi& ui, QWidget* owner);

    // Runs command id (a copy, export, import or synchronise command) on the
    // rows, the list's selection in ascending row order, of category. The
    // iCalendar and vCard exports take shown, the category's rows, when
    // nothing is selected.
    void run(unsigned id, const std::vector<ListRow>& rows, std::uint32_t category,
             const std::vector<ListRow>& shown = {});
    static bool handles(unsigned id);

    // The operations' view of the window, the store and the card.
    transfer::TransferContext context() const;

private:
    void copy(const std::vector<ListRow>& rows, std::uint32_t category, std::uint16_t target);
    void exportMemos(const std::vector<ListRow>& rows);
    void importMemos();
    void exportVCards(const std::vector<ListRow>& rows);
    void importVCards(std::uint32_t category);
    void exportICalendar(const std::vector<ListRow>& rows);
    void importICalendar();
    // The duplicate finder: a group merged after the user confirmed, or the
    // last merge undone.
    void findDuplicates();
    work::Task<void> merge(std::vector<PhonebookEntry> group);

    CSMSDoc& doc_;
    store::DownloadUi& ui_;
    QWidget* owner_;
    QString lastFolder_;  // the export's folder chosen last in this run
    std::optional<transfer::MergeUndo> lastMerge_;  // what the last merge changed, until undone
};

}  // namespace korven::browser
