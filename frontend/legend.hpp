// The colour keys of the layers shown, drawn from BoardViewModel::Legend:
// a swatch or a frame and its text for each entry, the probability scale as
// a continuous bar with ticks. The entries wrap onto further lines instead
// of running off the window (the widget's height follows its width).
#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

#include "board_view_model.hpp"

namespace interface {

class Legend : public QWidget {
    Q_OBJECT

public:
    explicit Legend(const BoardViewModel& model, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // Where each entry goes in a legend `width` pixels wide.
    QList<QRect> Places(int width) const;
    // Paints the legend into `painter` at `width` pixels (an exported legend).
    void PaintAt(QPainter& painter, int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int EntryWidth(const LegendEntry& entry) const;
    int LineHeight() const;

    const BoardViewModel& model_;
};

}  // namespace interface
