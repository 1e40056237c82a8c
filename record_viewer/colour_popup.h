// The borderless colour pop-up that serves every colour field of the curve window.
#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>

class QGridLayout;

namespace dabrin {

class TMyColorFrm : public QDialog {
    Q_OBJECT
public:
    explicit TMyColorFrm(QWidget *parent = nullptr);

    // The colour carried in and out (0xRRGGBB), as the form's Tag.
    uint32_t tag() const { return tag_; }
    void setTag(uint32_t colour) { tag_ = colour; }
    // Shown modally at the point; the chosen colour on OK.
    std::optional<uint32_t> pick(uint32_t colour, const QPoint &at);

    // The grid's colours, in grid order.
    static const std::vector<uint32_t> &pickerColours();
    void RzColorPicker1Click(uint32_t colour);
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    uint32_t tag_ = 0;
    QWidget *picker_ = nullptr;
};

} // namespace dabrin
