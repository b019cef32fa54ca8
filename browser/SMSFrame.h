#pragma once
// The information window: tool bar, menu, status bar with the progress bar,
// the category bar on the left, and in the middle the view that holds the
// inner frame (caption strip, list, content bar). It is also what the card
// downloads report to: progress (message 1627), status texts, boxes.
#include <QMainWindow>
#include <functional>

#include "app/gui/QtMessageTarget.h"
#include "browser/rules/ListActions.h"
#include "store/DownloadUi.h"

class QDockWidget;

namespace korven::shell {
class CSkinStatusBar;
}

class QMenu;

namespace korven::browser {

class CSMSDoc;
class CSMSView;
class CCategoryView;
class CCoolBar;
class SizingCursors;
class CContentView;
class CCaptionBar;
class CInfoListView;
class CMessageActions;

class CSMSFrame final : public QMainWindow, public store::DownloadUi {
    Q_OBJECT
public:
    static constexpr int kHeight = 300;

    explicit CSMSFrame(CSMSDoc& doc, QWidget* parent = nullptr);
    ~CSMSFrame() override;

    // Runs the views' first updates: the tree selects its first root.
    void initialUpdate();
    // Directly below the given window, as wide as it, 300 pixels high.
    void placeBelow(const QWidget* mainWindow);
    // Called once the frame has agreed to close.
    void setOnClosed(std::function<void()> closed) { onClosed_ = std::move(closed); }

    CSMSDoc& document() { return doc_; }
    CCategoryView* categoryView() const { return tree_; }
    CInfoListView* listView() const { return list_; }
    CContentView* contentView() const { return content_; }
    CCoolBar* categoryBar() const { return categoryBar_; }
    CCoolBar* contentBar() const { return contentBar_; }
    const SizingCursors* sizingCursors() const { return sizingCursors_; }
    CCaptionBar* captionBar() const { return caption_; }
    // Null unless messages are shown.
    CMessageActions* messageActions() const { return messages_; }
    shell::CSkinStatusBar* skinStatusBar() const { return statusBar_; }
    const ProgressBarState& progressState() const { return progress_; }
    gui::QtMessageTarget& messageTarget() { return target_; }

    // store::DownloadUi
    void setBusy(bool busy) override;
    void progress(platform::ProgressStep step, int value) override;
    void statusText(const std::u16string& text) override;
    void messageBox(const std::u16string& text, const std::u16string& caption, store::MessageIcon icon) override;
    void updateViews(store::ViewHint hint, std::uint32_t code) override;
    void setModified() override;
    std::uint32_t currentCategory() override;
    platform::MessageTarget* progressTarget() override { return &target_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createToolBar();
    void createMenu();
    void watchRecentFiles(QMenu* file);
    void createStatusBar();
    void createCategoryBar();
    void createInner();
    void createMessageMenu();
    void toggleBar(QDockWidget* bar);

    CSMSDoc& doc_;
    gui::QtMessageTarget target_;
    shell::CSkinStatusBar* statusBar_ = nullptr;
    CCoolBar* categoryBar_ = nullptr;
    CCategoryView* tree_ = nullptr;
    QMainWindow* inner_ = nullptr;
    CCaptionBar* caption_ = nullptr;
    CInfoListView* list_ = nullptr;
    CCoolBar* contentBar_ = nullptr;
    SizingCursors* sizingCursors_ = nullptr;
    CContentView* content_ = nullptr;
    CSMSView* view_ = nullptr;
    CMessageActions* messages_ = nullptr;
    ProgressBarState progress_;
    int busy_ = 0;
    std::function<void()> onClosed_;
};

} // namespace korven::browser
