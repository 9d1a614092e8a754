#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <optional>
#include <utility>

// The controls of our windows share one wiring rule: an option button or a check box runs
// its Click reaction whenever its state changes, whether a person clicked it or the program
// set it. Setting one to the state it already shows runs nothing.
namespace ui {

class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    OptionButton(const QString& objectName, const QString& caption, QWidget* parent);

    bool value() const { return isChecked(); }
    // Selecting unselects the other option buttons of its group (or, without one, of the same parent) and runs Click;
    // unselecting runs nothing, like a sibling losing its selection.
    void setValue(bool selected);

    // A caption longer than the button breaks onto further lines instead of being cut.
    void setWordWrap(bool on);

signals:
    void Click();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool wordWrap_ = false;
};

class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    CheckBox(const QString& objectName, const QString& caption, QWidget* parent);

    Qt::CheckState value() const { return checkState(); }
    void setValue(Qt::CheckState state) { setCheckState(state); }
    void setValue(bool checked) { setCheckState(checked ? Qt::Checked : Qt::Unchecked); }

    // A caption longer than the box breaks onto further lines instead of being cut.
    void setWordWrap(bool on);

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    // A click checks a grey box; only the program ever makes a box grey.
    void nextCheckState() override;

private:
    bool wordWrap_ = false;
};

// A push button whose caption, when longer than the button, breaks onto a second line
// instead of being cut at both ends.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    CommandButton(const QString& objectName, const QString& caption, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label that keeps its caption as given, access-key marker included ("You chose &Rock"),
// and shows the marked letter underlined as a button would. With autosize on, it takes the
// size of its text, growing from its left edge.
class Label : public QLabel {
    Q_OBJECT
public:
    Label(const QString& objectName, QWidget* parent);

    void setAutoSize(bool on);
    bool autoSize() const { return autoSize_; }
    // What an autosized label does with a text longer than the whole of its room.
    enum class Overflow {
        // Breaks onto further lines within the room.
        Wrap,
        // Stays on its line, drawn smaller down to a least size and past that cut short with
        // an ellipsis; its whole text is then the label's tooltip and accessible description.
        Shrink,
    };
    // Keeps an autosized label's text between left and right (in its parent): a text longer
    // than the room from where the label stands moves left, one longer than the whole room
    // overflows as asked. The place it stands now stays its anchor.
    void setRoom(int left, int right, Overflow overflow = Overflow::Wrap);
    // The font and the text as drawn: other than the label's own when a text is shrunk or
    // cut short to fit its room.
    QFont drawnFont() const { return fit_ ? fit_->font : font(); }
    QString drawnText() const { return fit_ ? fit_->text : text(); }
    // A label of fixed width that breaks its text grows downward when its lines need more
    // than the height it has now, and shrinks back to that height when they do not.
    void setGrowsToText(bool on);
    // A coloured text that does not stand out from the window's colour by 4.5:1 gets a thin
    // outline, black or white, whichever it stands out from more. Large texts only: the
    // outline is a pixel wide.
    void setOutlined(bool on);
    // A coloured text that does not stand out from the window's colour by 4.5:1 is drawn on
    // a backing around its lines, black or white, whichever it stands out from more.
    void setBacked(bool on);
    void setCaption(const QString& caption);
    QString caption() const { return text(); }
    // The text as a person reads it: markers removed, "&&" shown as "&".
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitToRoom();
    void shrinkToRoom(int roomWidth);

    struct Fit {
        QFont font;
        QString text;
    };

    bool autoSize_ = false;
    bool outlined_ = false;
    bool backed_ = false;
    std::optional<std::pair<int, int>> room_;
    Overflow overflow_ = Overflow::Wrap;
    // The text as drawn when it does not fit its room at the label's own size.
    std::optional<Fit> fit_;
    int anchorX_ = 0;
    // The designed height of a label that grows to its text; 0 when it does not.
    int designedHeight_ = 0;
    // Measuring text is the dearest part of a round; measure each caption once.
    mutable QString measuredText_;
    mutable QSize measuredSize_;
    mutable bool measured_ = false;
};

QString withoutAccessMarkers(const QString& caption);
// The contrast ratio of two colours by their relative luminance, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);
// The least contrast ratio of a text and what it is drawn on.
inline constexpr double kLeastTextContrast = 4.5;
// Black or white, whichever stands out more from the colour; every colour stands out from
// one of the two by at least 4.58:1.
QColor blackOrWhiteAgainst(const QColor& colour);
// The colour a text takes on a fixed background: the preferred one where it stands out by
// 4.5:1, else black or white.
QColor readableOn(const QColor& background, const QColor& preferred);
// The outline, black or white, that the text stands out from best; nothing when the text
// stands out from its background by 4.5:1 on its own.
std::optional<QColor> outlineFor(const QColor& text, const QColor& background);

}  // namespace ui
