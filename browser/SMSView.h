#pragma once
// The client of the information window: it holds the inner frame and shows
// the content bar for memo categories and hides it for the phonebook.
#include <QWidget>
#include <cstdint>

#include "app/gui/docview/View.h"

namespace korven::browser {

class CCoolBar;

class CSMSView final : public QWidget, public gui::CView {
    Q_OBJECT
public:
    CSMSView(QWidget* inner, CCoolBar* contentBar, QWidget* parent = nullptr);
    void onUpdate(gui::CView* sender, unsigned hint, const void* object) override;
    std::uint32_t lastCategory() const { return last_; }

private:
    CCoolBar* contentBar_;
    std::uint32_t last_ = 0xFFFFFFFF;
};

} // namespace korven::browser
