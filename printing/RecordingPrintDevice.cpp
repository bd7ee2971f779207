// The recording printing device (see RecordingPrintDevice.h).
#include "printing/RecordingPrintDevice.h"

#include "data/AppError.h"

#include <cmath>

QStringList RecordingPrintDevice::Sheet::strings() const {
    QStringList out;
    for (const Text &t : texts) out << t.text;
    return out;
}

const RecordingPrintDevice::Text *RecordingPrintDevice::Sheet::find(const QString &s) const {
    for (const Text &t : texts)
        if (t.text == s)
            return &t;
    return nullptr;
}

RecordingPrintDevice::RecordingPrintDevice() {
    // A4 at 254 dpi (10 pixels a millimetre) with a 5 mm unprintable strip all round.
    setGeometry(QSize(2100, 2970), QSize(2000, 2870), QPoint(50, 50), 254, 254);
    // The default font is 10 points, so lineHeight gives lround(10 × 254 / 72) = lround(35.28) =
    // 35 pixels a line and charWidth gives 17.
    font_ = QFont(QStringLiteral("Arial"));
    font_.setPointSizeF(10);
}

// The values are kept as portrait; the getters below swap them while landscape_ is set.
void RecordingPrintDevice::setGeometry(QSize physical, QSize page, QPoint offset, int dpiX, int dpiY) {
    physical_ = physical;
    page_ = page;
    offset_ = offset;
    dpiX_ = dpiX;
    dpiY_ = dpiY;
}

// With the defaults, landscape gives a page of 2870 × 2000 and a physical size of 2970 × 2100, and
// the offset's x and y swap the same way.
QSize RecordingPrintDevice::pageSize() const { return landscape_ ? page_.transposed() : page_; }
QSize RecordingPrintDevice::physicalSize() const { return landscape_ ? physical_.transposed() : physical_; }
QPoint RecordingPrintDevice::printingOffset() const {
    return landscape_ ? QPoint(offset_.y(), offset_.x()) : offset_;
}

void RecordingPrintDevice::setLandscape(bool on) {
    landscape_ = on;
    // Changes made inside a job are not listed here; each sheet records the orientation current
    // when it starts.
    if (!inJob_)
        orientationChanges_.append(on);
}

void RecordingPrintDevice::beginJob(const QString &title) {
    Job j;
    j.title = title;
    j.copies = copies_;
    jobs_.append(j);
    inJob_ = true;
}

void RecordingPrintDevice::newSheet() {
    // A sheet asked for outside a job is counted as stray rather than recorded.
    if (!inJob_) {
        ++stray_;
        return;
    }
    // sheets.size() + 1 is the 1-based number of the sheet about to start; the trigger is cleared
    // before throwing so it fires once, and the failed sheet is never appended.
    if (failSheet_ > 0 && jobs_.last().sheets.size() + 1 == failSheet_) {
        failSheet_ = 0;
        throw AppError(failSheetText_);
    }
    Sheet s;
    s.landscape = landscape_;
    jobs_.last().sheets.append(s);
}

void RecordingPrintDevice::endJob() {
    // The job is closed before a planned failure is thrown, so that job ends marked aborted and
    // never ended; this expects a job begun earlier.
    inJob_ = false;
    if (!failEnd_.isEmpty()) {
        const QString text = failEnd_;
        failEnd_.clear();
        jobs_.last().aborted = true;
        throw AppError(text);
    }
    jobs_.last().ended = true;
}

void RecordingPrintDevice::abortJob() {
    inJob_ = false;
    // Unlike endJob, this does nothing to the record when no job was ever begun.
    if (!jobs_.isEmpty())
        jobs_.last().aborted = true;
}

// Half the line height in whole pixels: 35 gives 17.
int RecordingPrintDevice::charWidth(const QFont &font) { return lineHeight(font) / 2; }

int RecordingPrintDevice::lineHeight(const QFont &font) {
    // The font's em in pixels at 254 dpi, whatever the device's resolution: tests read
    // their expectations from these two functions.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    // A font sized in pixels counts 0.75 points a pixel: 16 px is 12 points, lround(42.33) = 42
    // pixels.
    return int(std::lround(points * 254.0 / 72.0));
}

// Every character counts alike: "abc" in the default font is 3 × 17 = 51 pixels.
int RecordingPrintDevice::textWidth(const QString &text) const { return int(text.size()) * charWidth(font_); }

int RecordingPrintDevice::textHeight(const QString &) const { return lineHeight(font_); }

RecordingPrintDevice::Sheet *RecordingPrintDevice::sheet() {
    // Drawing before a job's first newSheet, or after the job ends, has no sheet to land on: it is
    // counted as stray and dropped.
    if (!inJob_ || jobs_.isEmpty() || jobs_.last().sheets.isEmpty()) {
        ++stray_;
        return nullptr;
    }
    return &jobs_.last().sheets.last();
}

void RecordingPrintDevice::drawText(QPoint at, const QString &text, const QColor &background, const QRect *clip) {
    // The clip rectangle is stored only when one is given; otherwise clipped is false and clip an
    // empty QRect.
    if (Sheet *s = sheet())
        s->texts.append({at, text, background, clip != nullptr, clip ? *clip : QRect(), font_});
}

void RecordingPrintDevice::drawRect(const QRect &rect, int penWidth, const QColor &penColor, const QColor *fill) {
    if (Sheet *s = sheet())
        s->rects.append({rect, penWidth, penColor, fill != nullptr, fill ? *fill : QColor()});
}

void RecordingPrintDevice::drawLine(QPoint from, QPoint to, int penWidth, const QColor &penColor) {
    if (Sheet *s = sheet())
        s->lines.append({from, to, penWidth, penColor});
}
