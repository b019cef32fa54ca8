#pragma once
// The information window as the application opens it: prepares the card's
// information services, creates the store, the document and the frame, and
// discards them when the frame closes.
#include <memory>

#include "app/gui/InfoWindowHost.h"

namespace korven::store {
class CInfoStore;
}

namespace korven::browser {
class CSMSDoc;
class CSMSFrame;
class FileDialogs;
class RecentFiles;
} // namespace korven::browser

namespace korven::gui {

class CFerrolinkApp;

class CInfoWindow final : public InfoWindowHost {
public:
    // dialogs: null for the Qt file dialogs.
    explicit CInfoWindow(CFerrolinkApp& app, std::unique_ptr<browser::FileDialogs> dialogs = nullptr);
    ~CInfoWindow() override;

    QWidget* window() const override;
    bool open() override;
    void sendCommand(unsigned command) override;
    void statusReport(const SmsRecord& report) override;
    bool openMessage(std::uint16_t location, std::uint32_t index) override;
    void closeUnattended() override;

    browser::CSMSFrame* frame() const { return frame_.get(); }
    store::CInfoStore* store() const { return store_.get(); }
    // The card came or went, or its SIMs changed: the tree and rows follow,
    // and what became unknown while it was away is read again.
    void onCardChanged();

private:
    struct Card;
    void discard();

    CFerrolinkApp& app_;
    std::unique_ptr<browser::FileDialogs> dialogs_;
    std::unique_ptr<browser::RecentFiles> recent_;
    std::unique_ptr<Card> card_;
    std::unique_ptr<store::CInfoStore> store_;
    std::unique_ptr<browser::CSMSDoc> doc_;
    std::unique_ptr<browser::CSMSFrame> frame_;
    int shownMask_ = 0;
    int shownConnected_ = 0;
};

} // namespace korven::gui
