#include "ui/Controls.h"

#include "ui/Accessible.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <optional>
#include <array>
#include <vector>

#include <QAccessible>
#include <QButtonGroup>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyleOption>
#include <QtMath>

namespace ui {

OptionButton::OptionButton(const QString& objectName, const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent)
{
    setObjectName(objectName);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        // Qt tells an assistive tool of the change only once the toggle's reactions are done.
        // A reaction that unselects the option again (a round that resets its moves) would
        // leave the tool told twice of "not selected" and never of the choice: it is told
        // now, while the option shows it.
        QAccessible::State checked;
        checked.checked = true;
        QAccessibleStateChangeEvent change(this, checked);
        QAccessible::updateAccessibility(&change);
        emit Click();
    });
}

bool OptionButton::event(QEvent* event)
{
    // A screen reader reads a button as the focus reaches it. Qt gives an access key's button
    // the focus and clicks it a tenth of a second later, so the option just chosen was read
    // "not selected", and Orca says nothing of a radio button's state changing under the
    // focus. The click follows the focus at once: the reader, asking after the focus event,
    // meets the state the choice has given.
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        if (focusPolicy() != Qt::NoFocus)
            setFocus(Qt::ShortcutFocusReason);
        click();
        return true;
    }
    return QRadioButton::event(event);
}

void OptionButton::setValue(bool selected)
{
    if (selected) {
        setChecked(true);
        return;
    }
    if (!isChecked())
        return;
    // An exclusive button refuses to be unchecked while it is the group's choice.
    if (QButtonGroup* buttons = group(); buttons && buttons->exclusive()) {
        buttons->setExclusive(false);
        setChecked(false);
        buttons->setExclusive(true);
        return;
    }
    const bool exclusive = autoExclusive();
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(exclusive);
}

CheckBox::CheckBox(const QString& objectName, const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent)
{
    setObjectName(objectName);
    connect(this, &QCheckBox::stateChanged, this, [this] { emit Click(); });
}

void CheckBox::setWordWrap(bool on)
{
    wordWrap_ = on;
    update();
}

namespace {

// Draws a check box or option button whose caption breaks onto further lines: the indicator
// centred on the left, the text in the rest of the box.
void paintWrapped(QAbstractButton* button, const QStyleOptionButton& option, QStyle::SubElement indicatorRect,
                  QStyle::PrimitiveElement indicator, QStyle::PixelMetric spacing)
{
    QPainter painter(button);
    QStyle* style = button->style();
    const QRect mark = style->subElementRect(indicatorRect, &option, button);
    QStyleOptionButton box = option;
    box.rect = QRect(mark.x(), (button->height() - mark.height()) / 2, mark.width(), mark.height());
    style->drawPrimitive(indicator, &box, &painter, button);
    const int textLeft = mark.right() + 1 + style->pixelMetric(spacing, &option, button);
    const QRect textRect(textLeft, 0, button->width() - textLeft, button->height());
    style->drawItemText(&painter, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
                        button->palette(), button->isEnabled(), button->text(), QPalette::WindowText);
    if (button->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(button);
        focus.rect = textRect.adjusted(-1, 1, 1, -1);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, button);
    }
}

}  // namespace

void OptionButton::setWordWrap(bool on)
{
    wordWrap_ = on;
    update();
}

void OptionButton::paintEvent(QPaintEvent* event)
{
    if (!wordWrap_) {
        QRadioButton::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    paintWrapped(this, option, QStyle::SE_RadioButtonIndicator, QStyle::PE_IndicatorRadioButton,
                 QStyle::PM_RadioButtonLabelSpacing);
}

bool OptionButton::hitButton(const QPoint& pos) const
{
    return wordWrap_ ? rect().contains(pos) : QRadioButton::hitButton(pos);
}

void CheckBox::paintEvent(QPaintEvent* event)
{
    if (!wordWrap_) {
        QCheckBox::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    paintWrapped(this, option, QStyle::SE_CheckBoxIndicator, QStyle::PE_IndicatorCheckBox,
                 QStyle::PM_CheckBoxLabelSpacing);
}

void CheckBox::nextCheckState() { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }

bool CheckBox::hitButton(const QPoint& pos) const { return wordWrap_ ? rect().contains(pos) : QCheckBox::hitButton(pos); }

CommandButton::CommandButton(const QString& objectName, const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    setObjectName(objectName);
}

void CommandButton::paintEvent(QPaintEvent* event)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    if (fontMetrics().boundingRect(contents, flags, text()).width() <= contents.width()) {
        QPushButton::paintEvent(event);
        return;
    }
    // The bevel and focus frame as the style draws them, the caption in two lines over it.
    QPainter painter(this);
    const QString caption = option.text;
    option.text.clear();
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    const bool underline = style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this);
    const int shownFlags =
        Qt::AlignCenter | Qt::TextWordWrap | (underline ? Qt::TextShowMnemonic : Qt::TextHideMnemonic);
    style()->drawItemText(&painter, contents, shownFlags, palette(), isEnabled(), caption, QPalette::ButtonText);
}

Label::Label(const QString& objectName, QWidget* parent) : QLabel(parent)
{
    // Assistive tools read a label as it is shown, without its access-key marker.
    accessible::install();
    setObjectName(objectName);
    setTextFormat(Qt::PlainText);
}

void Label::setAutoSize(bool on)
{
    autoSize_ = on;
    if (on)
        adjustSize();
}

void Label::setCaption(const QString& caption)
{
    if (caption == text())
        return;
    // Assistive tools read the caption through the label's own accessible interface, which
    // drops the access-key marker as shown.
    // Setting the text repaints the label; an autosized one takes its text's size, which
    // for a child is all that adjustSize() would work out, at a fraction of its cost.
    setText(caption);
    if (room_ || designedHeight_ > 0) {
        fitToRoom();
    } else if (autoSize_) {
        const QSize wanted = sizeHint();
        if (wanted != size())
            resize(wanted);
    }
}

void Label::setRoom(int left, int right, Overflow overflow)
{
    if (!room_)
        anchorX_ = x();
    room_ = std::make_pair(left, right);
    overflow_ = overflow;
    fitToRoom();
}

void Label::setGrowsToText(bool on)
{
    designedHeight_ = on ? height() : 0;
    fitToRoom();
}

void Label::fitToRoom()
{
    const int flags = int(alignment()) | Qt::TextShowMnemonic | Qt::TextWordWrap;
    if (designedHeight_ > 0) {
        // Most captions fit on one line, which needs no text layout.
        const int lines = sizeHint().width() <= contentsRect().width()
                              ? sizeHint().height()
                              : QFontMetrics(font()).boundingRect(contentsRect(), flags, text()).height();
        const QMargins m = contentsMargins();
        resize(width(), std::max(designedHeight_, lines + m.top() + m.bottom()));
        return;
    }
    if (!room_ || !autoSize_)
        return;
    const auto [left, right] = *room_;
    const int roomWidth = std::max(1, right - left);
    if (overflow_ == Overflow::Shrink) {
        shrinkToRoom(roomWidth);
        return;
    }
    QSize wanted = sizeHint();
    const bool wraps = wanted.width() > roomWidth;
    setWordWrap(wraps);
    if (wraps) {
        const QMargins m = contentsMargins();
        const QRect lines = QFontMetrics(font()).boundingRect(QRect(0, 0, roomWidth - m.left() - m.right(), 1 << 16),
                                                              flags, text());
        wanted = QSize(roomWidth, lines.height() + m.top() + m.bottom());
    }
    const int x = std::max(left, std::min(anchorX_, right - wanted.width()));
    setGeometry(x, y(), wanted.width(), wanted.height());
}

void Label::shrinkToRoom(int roomWidth)
{
    const auto [left, right] = *room_;
    QSize wanted = sizeHint();
    const bool fitted = fit_.has_value();
    fit_.reset();
    if (wanted.width() > roomWidth) {
        // Whole pixel sizes: a text drawn at a fraction of a pixel is measured at another size
        // than it is drawn. Below the least size it is cut short instead.
        constexpr int kLeastPixels = 8;
        const QMargins m = contentsMargins();
        const int inner = std::max(1, roomWidth - m.left() - m.right());
        QFont smaller = font();
        const int designed = QFontInfo(font()).pixelSize();
        int pixels = std::clamp(designed * inner / std::max(1, wanted.width() - m.left() - m.right()), kLeastPixels,
                                std::max(kLeastPixels, designed - 1));
        auto width = [](const QFont& f, const QString& t) {
            return QFontMetrics(f).size(Qt::TextShowMnemonic, t).width();
        };
        smaller.setPixelSize(pixels);
        while (pixels > kLeastPixels && width(smaller, text()) > inner)
            smaller.setPixelSize(--pixels);
        QString shown = text();
        if (width(smaller, shown) > inner)
            shown = QFontMetrics(smaller).elidedText(shown, Qt::ElideRight, inner, Qt::TextShowMnemonic);
        fit_ = Fit{smaller, shown};
        wanted.setWidth(roomWidth);
    }
    // What is not shown whole at the label's own size can be read whole where it points.
    if (fit_ || fitted) {
        const QString whole = fit_ ? shownText() : QString();
        setToolTip(whole);
        setAccessibleDescription(whole);
    }
    const int x = std::max(left, std::min(anchorX_, right - wanted.width()));
    const QRect place(x, y(), wanted.width(), wanted.height());
    if (place != geometry())
        setGeometry(place);
    // A fitted text may be drawn differently in the same place.
    if (fit_ || fitted)
        update();
}

QString Label::shownText() const { return withoutAccessMarkers(text()); }

namespace {

// Sizes of texts already measured, per font: counters and sentences recur across labels.
// The advance of a run of digits and minus signs, worked out from the advances of its
// characters and the kerning of each adjacent pair: counters are such runs, a new one every
// round, and shaping each costs far more than adding. The pairs are learnt the first time a
// run of two or more is measured.
class DigitAdvances {
public:
    explicit DigitAdvances(const QFontMetricsF& metrics) : metrics_(metrics) {}

    static bool isRun(const QString& text)
    {
        return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || c == u'-';
        });
    }

    qreal advance(const QString& text)
    {
        if (text.size() > 1 && !pairsLearnt_)
            learnPairs();
        qreal sum = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            sum += single(index(text[i]));
            if (i > 0)
                sum += kerning_[size_t(index(text[i - 1]))][size_t(index(text[i]))];
        }
        return sum;
    }

private:
    static constexpr int kCount = 11;
    static int index(QChar c) { return c == u'-' ? 10 : c.unicode() - u'0'; }
    static QChar character(int i) { return i == 10 ? QChar(u'-') : QChar(char16_t(u'0' + i)); }

    qreal single(int i)
    {
        if (singles_[size_t(i)] < 0)
            singles_[size_t(i)] = metrics_.horizontalAdvance(character(i));
        return singles_[size_t(i)];
    }

    void learnPairs()
    {
        pairsLearnt_ = true;
        for (int a = 0; a < kCount; ++a) {
            for (int b = 0; b < kCount; ++b) {
                const QString pair = QString(character(a)) + character(b);
                kerning_[size_t(a)][size_t(b)] = metrics_.horizontalAdvance(pair) - single(a) - single(b);
            }
        }
    }

    QFontMetricsF metrics_;
    std::array<qreal, kCount> singles_{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::array<std::array<qreal, kCount>, kCount> kerning_{};
    bool pairsLearnt_ = false;
};

QSize measureText(const QFont& font, const QString& text)
{
    struct Measured {
        QFont font;
        QFontMetricsF metrics;
        int lineHeight;
        DigitAdvances digits;
        QHash<QString, QSize> sizes;
    };
    static std::vector<Measured> cache;
    auto entry = std::find_if(cache.begin(), cache.end(), [&font](const Measured& m) { return m.font == font; });
    if (entry == cache.end()) {
        const QFontMetricsF metrics(font);
        // A line's height as a text layout gives it, the same for every line of the font.
        const QFontMetrics whole(font);
        const int lineHeight = qMax(whole.size(Qt::TextShowMnemonic, QStringLiteral("0")).height(), whole.height());
        cache.push_back({font, metrics, lineHeight, DigitAdvances(metrics), {}});
        entry = cache.end() - 1;
    }
    auto found = entry->sizes.constFind(text);
    if (found != entry->sizes.constEnd())
        return found.value();
    // A line without markers or breaks needs only its advance: a whole text layout costs
    // several times as much. Rounded up as a layout's width is, so that no pixel is cut.
    std::optional<qreal> advance;
    if (DigitAdvances::isRun(text))
        advance = entry->digits.advance(text);
    else if (std::none_of(text.begin(), text.end(), [](QChar c) {
            return c == u'&' || c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator;
        }))
        advance = entry->metrics.horizontalAdvance(text);
    const QSize textSize = advance ? QSize(qCeil(*advance), entry->lineHeight)
                                   : QFontMetrics(font).size(Qt::TextShowMnemonic, text);
    const QSize size(textSize.width(), qMax(textSize.height(), entry->lineHeight));
    // Bounded: a long game writes ever new counter values.
    if (entry->sizes.size() > 4096)
        entry->sizes.clear();
    entry->sizes.insert(text, size);
    return size;
}

}  // namespace

QSize Label::sizeHint() const
{
    if (!measured_ || measuredText_ != text()) {
        const QMargins m = contentsMargins();
        measuredSize_ = measureText(font(), text()).grownBy(m);
        measuredText_ = text();
        measured_ = true;
    }
    return measuredSize_;
}

void Label::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measured_ = false;
        if (room_ || designedHeight_ > 0)
            fitToRoom();
        else if (autoSize_)
            adjustSize();
    }
}

QSize Label::minimumSizeHint() const { return sizeHint(); }

void Label::setOutlined(bool on)
{
    outlined_ = on;
    update();
}

void Label::setBacked(bool on)
{
    backed_ = on;
    update();
}

void Label::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (fit_)
        painter.setFont(fit_->font);
    const QString shown = drawnText();
    const int flags = int(alignment()) | Qt::TextShowMnemonic | (wordWrap() ? int(Qt::TextWordWrap) : 0);
    // Greyed or not: a window greyed under a dialog still shows its fixed colours, and they
    // must still be read.
    const QColor colour = palette().color(foregroundRole());
    const QColor background = palette().color(backgroundRole());
    if (backed_ && contrastRatio(colour, background) < kLeastTextContrast) {
        const QRect lines = painter.fontMetrics().boundingRect(contentsRect(), flags, shown);
        painter.fillRect(lines.adjusted(-2, 0, 2, 0).intersected(rect()), blackOrWhiteAgainst(colour));
    }
    if (const std::optional<QColor> outline = outlined_ ? outlineFor(colour, background) : std::nullopt) {
        // The text in the outline's colour a pixel off in each direction, the text itself over it.
        QPalette ring = palette();
        ring.setColor(foregroundRole(), *outline);
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx != 0 || dy != 0)
                    style()->drawItemText(&painter, contentsRect().translated(dx, dy), flags, ring, true, shown,
                                          foregroundRole());
            }
        }
    }
    style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), shown, foregroundRole());
}

namespace {

double luminance(const QColor& colour)
{
    auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor blackOrWhiteAgainst(const QColor& colour)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrastRatio(colour, black) >= contrastRatio(colour, white) ? black : white;
}

QColor readableOn(const QColor& background, const QColor& preferred)
{
    return contrastRatio(preferred, background) >= kLeastTextContrast ? preferred : blackOrWhiteAgainst(background);
}

std::optional<QColor> outlineFor(const QColor& text, const QColor& background)
{
    // The letters' edges are where they meet the outline: the outline need not stand out
    // from the window, which it only widens the letters against.
    if (contrastRatio(text, background) >= kLeastTextContrast)
        return std::nullopt;
    return blackOrWhiteAgainst(text);
}

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit Click();
        event->accept();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

QString withoutAccessMarkers(const QString& caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&') {
            if (i + 1 < caption.size() && caption.at(i + 1) == u'&') {
                shown += u'&';
                ++i;
            }
            continue;
        }
        shown += caption.at(i);
    }
    return shown;
}

}  // namespace ui
