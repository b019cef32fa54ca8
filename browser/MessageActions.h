#pragma once
// The message commands of the information window: write, reply, forward,
// delete the read messages, and the status reports that arrive for sent
// messages. Registered on the document's router only while messages are
// shown.
#include <QObject>
#include <functional>

#include "browser/ComposeDialog.h"

namespace korven {
struct SmsRecord;
}

namespace korven::store {
class DownloadUi;
}

namespace korven::browser {

class CSMSDoc;
class CInfoListView;

class CMessageActions final : public QObject {
    Q_OBJECT
public:
    CMessageActions(CSMSDoc& doc, CInfoListView& list, store::DownloadUi& ui, QWidget* window);
    ~CMessageActions() override;

    // How the compose dialog is run: modal by default; tests fill it in.
    using Runner = std::function<bool(CComposeDialog&)>;
    void setRunner(Runner run) { run_ = std::move(run); }

    void compose(const Draft& draft);
    void reply();
    void forward();
    void deleteRead();
    // A status report from the card: the sent message it is about shows
    // what it says. False when no sent message waits for it.
    bool applyStatusReport(const SmsRecord& report);

private:
    const StoredMessage* selectedMessage() const;
    // Validates and sends or keeps the written message; false keeps the
    // dialog open.
    bool finish(const CComposeDialog& dialog);
    void keep(const std::vector<std::u16string>& parts, std::u16string_view address, std::uint16_t state, bool ucs2,
              Delivery delivery, const std::vector<int>& references = {}, int concatReference = -1);
    void showBox(const QString& message);
    void refreshMessages();

    CSMSDoc& doc_;
    CInfoListView& list_;
    store::DownloadUi& ui_;
    QWidget* window_;
    Runner run_;
};

}  // namespace korven::browser
