// The report printer's pages, header and footer, units and primitive outputs (see
// PrinterObj.h). The report bodies are in ReportBodies.cpp.
#include "printing/PrinterObj.h"

#include "data/AppError.h"
#include "printing/QtPrintDevice.h"
#include "widgets/Prompts.h"

#include <QApplication>
#include <QCursor>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Used as the message when setDevice, setNrofCopies or ShowPrintDialog is called while a report is
// running.
const char *const kCambioMientrasImprime = "It is not allowed to change the printer or font properties while printing";

// The space between the header's frame and the body below it, in millimetres.
constexpr float kHuecoBajoMarcoMm = 1.0f;

QFont arial10() {
    // The sans-serif style hint lets Qt's font matching pick a similar face when Arial is not
    // installed. ReportFont and HeaderFont both start from this font.
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(10);
    return f;
}

// Rounds to the nearest integer, halves to the even one.
int redondear(double v) { return int(std::nearbyint(v)); }

} // namespace

void THeaderOrFooter::setLineNr(int n) {
    // Positive numbers are header lines counted from the top; negative numbers are footer lines
    // counted from the bottom. Zero and anything beyond plus or minus NumHeaderFields are rejected
    // before LineNr_ changes.
    if (n == 0 || n < -TPrinterObj::NumHeaderFields || n > TPrinterObj::NumHeaderFields)
        throw AppError(QStringLiteral("Wrong LineNr, Abs(LineNr) should be in the range: 1 .. ") +
                       QString::number(TPrinterObj::NumHeaderFields));
    LineNr_ = n;
}

TPrinterObj::TPrinterObj(QWidget *owner, std::unique_ptr<PrintDevice> device) : owner_(owner) {
    // fields_ must hold all NumHeaderFields entries before ResetHeaderFields, which indexes them
    // and uses back().
    for (int i = 1; i <= NumHeaderFields; ++i)
        fields_.emplace_back(i);
    ReportFont = arial10();
    HeaderFont = arial10();
    ResetHeaderFields();
    // A null device is allowed; dev() then makes a Qt printer on first use.
    if (device)
        setDevice(std::move(device));
}

PrintDevice &TPrinterObj::dev() const {
    if (!device_) {
        // The system's printers are asked for the first time something needs them (a
        // print, a measure): making Qt's printer reaches the print system, which a window
        // that never prints should not wait for at start-up.
        auto *self = const_cast<TPrinterObj *>(this);
        // dev() is const but creates the device lazily, hence the const_cast. setDevice also
        // pushes the stored copies and orientation onto the new device.
        self->setDevice(std::make_unique<QtPrintDevice>());
    }
    return *device_;
}

TPrinterObj::~TPrinterObj() {
    // An unfinished job is dropped and the wait cursor restored, rather than leaving a
    // half-printed job behind.
    if (busy_)
        AbortReport();
}

void TPrinterObj::setDevice(std::unique_ptr<PrintDevice> device) {
    if (busy_)
        throw AppError(QString::fromLatin1(kCambioMientrasImprime));
    device_ = std::move(device);
    // The new device takes the copies and orientation already set on this object. The print area
    // is computed only when the device can print.
    device_->setCopies(copies_);
    device_->setLandscape(landscape_);
    if (device_->available())
        computePrintArea();
}

// ---- Settings ------------------------------------------------------------------------

void TPrinterObj::setNrofCopies(int n) {
    if (busy_)
        throw AppError(QString::fromLatin1(kCambioMientrasImprime));
    if (n <= 0)
        throw AppError(QStringLiteral("The # copies should be > 0"));
    // A device not made yet receives copies_ later, in setDevice.
    if (device_)
        device_->setCopies(n);
    copies_ = n;
}

// Field numbers are 1-based; fields_ is 0-based.
THeaderOrFooter &TPrinterObj::HeaderField(int n) {
    if (n < 1 || n > NumHeaderFields)
        throw AppError(QStringLiteral("Wrong headerfield number, allowed values: 1 .. ") +
                       QString::number(NumHeaderFields));
    return fields_[size_t(n - 1)];
}

void TPrinterObj::ResetHeaderFields() {
    for (int i = 1; i <= NumHeaderFields; ++i) {
        THeaderOrFooter &f = fields_[size_t(i - 1)];
        // Alignment 2 means centred: printField centres any value other than 0 (left) and 1
        // (right).
        f.Alignment = 2;
        f.Text.clear();
        f.setLineNr(i);
    }
    // Field i goes on header line i, except the last field, which becomes footer line -1. That
    // field is also the page number field, with a plain "%d" format.
    fields_.back().setLineNr(-1);
    PageNrField = NumHeaderFields;
    PageNrFormat = QStringLiteral("%d");
    HeaderLineColor = Qt::black;
    HeaderLineWidth = 2;
}

QString TPrinterObj::pageNumberText(int page) const {
    // A printf-style format with one integer conversion: "%%" is a percent sign and
    // "%d" (with flags and a width) the number. Anything else is printed as it stands,
    // so a format can never read what is not there.
    static const QRegularExpression conversion(QStringLiteral("%%|%([-0 +]*)(\\d*)d"));
    QString out;
    qsizetype pos = 0;
    for (auto it = conversion.globalMatch(PageNrFormat); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += PageNrFormat.mid(pos, m.capturedStart() - pos);
        pos = m.capturedEnd();
        if (m.captured() == QLatin1String("%%")) {
            out += QLatin1Char('%');
            continue;
        }
        const QString flags = m.captured(1);
        // Capping the width at 64 keeps a huge width in the format from building a huge string.
        const int width = std::min(m.captured(2).toInt(), 64);
        QString n = QString::number(std::abs(page));
        QString sign = page < 0 ? QStringLiteral("-") : flags.contains(QLatin1Char('+')) ? QStringLiteral("+")
                                                     : flags.contains(QLatin1Char(' ')) ? QStringLiteral(" ")
                                                                                         : QString();
        const int fill = width - int(sign.size() + n.size());
        if (fill > 0) {
            if (flags.contains(QLatin1Char('-')))
                n += QString(fill, QLatin1Char(' '));
            else if (flags.contains(QLatin1Char('0')))
                n.prepend(QString(fill, QLatin1Char('0')));
            else
                sign.prepend(QString(fill, QLatin1Char(' ')));
        }
        out += sign + n;
    }
    // The text after the last conversion is kept as it stands.
    out += PageNrFormat.mid(pos);
    return out;
}

// ---- Running a report ------------------------------------------------------------------

void TPrinterObj::needPrinter() const {
    // This may create the Qt printer through dev().
    if (!dev().available())
        throw AppError(QStringLiteral("No printer found, please install first a printer"));
}

// Offers the system print dialog and then takes back the printer, page range, orientation and
// copies that the user chose. It returns false on cancel and leaves the settings as they were.
bool TPrinterObj::ShowPrintDialog() {
    if (busy_)
        throw AppError(QString::fromLatin1(kCambioMientrasImprime));
    if (!owner_)
        throw AppError(QStringLiteral("Prog.Error: No owner form assigned"));
    needPrinter();
    PrintDialogOptions o;
    o.minPage = 1;
    o.maxPage = 1000;
    o.copies = copies_;
    // The dialog opens showing the report's stored orientation.
    dev().setLandscape(landscape_);
    if (!prompts().imprimir(dev().qprinter(), o))
        return false;
    // The user may have picked another printer or a file, so availability is checked again.
    dev().printerChanged();
    needPrinter();
    // A from-page of 0 or less means the whole report. Example: from 3 to 5 gives sheets only for
    // pages 3 to 5; a to-page of 0 leaves no upper limit.
    fromPage_ = o.fromPage > 0 ? o.fromPage : 0;
    toPage_ = o.fromPage > 0 ? std::max(o.toPage, 0) : 0;
    // The orientation chosen in the dialog is the report's.
    landscape_ = dev().landscape();
    // This goes through setNrofCopies, so a copy count of 0 or less from the dialog throws. busy_
    // is false here, so the change is allowed.
    setNrofCopies(o.copies);
    return true;
}

// Starts a job on page 1 in ReportFont with the stored orientation. busy_ is set only after
// beginJob succeeds: if beginJob fails, the cursor is restored and the object stays idle. A
// failure after that point goes through AbortReport, which clears busy_ and drops the job.
void TPrinterObj::BeginReport() {
    if (busy_)
        throw AppError(QStringLiteral("The printer is still busy with previous report"));
    needPrinter();
    workingFont_ = ReportFont;
    pageNr_ = 1;
    if (dev().landscape() != landscape_)
        dev().setLandscape(landscape_);
    // The job title is a fixed prefix, followed by the first header field's text when that text is
    // not empty.
    QString title = QStringLiteral("Tarnwick");
    if (!fields_[0].Text.isEmpty())
        title += QStringLiteral(": ") + fields_[0].Text;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    try {
        dev().beginJob(title);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    busy_ = true;
    sheetInJob_ = false;
    // Restarting the timer makes the first callback to entrePaginas wait a full interval.
    sinceAttended_.start();
    try {
        computePrintArea();
        startPage();
    } catch (...) {
        AbortReport();
        throw;
    }
    // CurrentX is reset after startPage, because printHeaderAndFooter restores the CurrentX it
    // found.
    CurrentX = 0;
}

void TPrinterObj::NewPage() {
    // The callback receives the number of the page about to start.
    attend(pageNr_ + 1);
    ++pageNr_;
    startPage();
}

void TPrinterObj::attend(int page) {
    // entrePaginas is called only during a job, only when it is set, and at most once every
    // kIntervaloAtencionMs.
    if (!busy_ || !entrePaginas)
        return;
    if (sinceAttended_.isValid() && sinceAttended_.elapsed() < kIntervaloAtencionMs)
        return;
    entrePaginas(page);
    sinceAttended_.start();
}

void TPrinterObj::startPage() {
    // Pages outside the range are laid out but get no sheet.
    if (busy_ && PageInRange()) {
        dev().newSheet();
        sheetInJob_ = true;
    }
    printHeaderAndFooter();
}

void TPrinterObj::EndReport() {
    if (!busy_)
        return;
    // busy_ is cleared and the cursor restored before endJob, so an error thrown by endJob still
    // leaves the object idle.
    busy_ = false;
    QApplication::restoreOverrideCursor();
    dev().endJob();
}

void TPrinterObj::AbortReport() {
    if (!busy_)
        return;
    busy_ = false;
    QApplication::restoreOverrideCursor();
    dev().abortJob();
}

bool TPrinterObj::PageInRange() const {
    // Example: with pages 3 to 5, pages 2 and 6 are out of range and page 4 is in. With toPage_ at
    // 0 there is no upper bound, and fromPage_ at 0 takes every page.
    return pageNr_ >= fromPage_ && (toPage_ <= 0 || pageNr_ <= toPage_);
}

// During a job this is the device's orientation, which may already be the next sheet's.
bool TPrinterObj::Landscape() const { return busy_ ? dev().landscape() : landscape_; }

void TPrinterObj::setLandscape(bool on) {
    if (!busy_) {
        landscape_ = on;
        // A printer not made yet takes the orientation when it is.
        if (device_) {
            device_->setLandscape(on);
            if (device_->available())
                computePrintArea();
        }
        return;
    }
    if (dev().landscape() == on)
        return;
    // The device turns the next sheet; pages outside the range are turned as well, so
    // that they break exactly where a full print would.
    attend(pageNr_ + 1);
    dev().setLandscape(on);
    computePrintArea();
    // A change of orientation during a job always starts a new page, whether or not that page is
    // in range.
    ++pageNr_;
    startPage();
}

// ---- Geometry ------------------------------------------------------------------------

int TPrinterObj::mmToPixelsX(float mm) const { return redondear(double(mm) * dev().resolutionX() / 25.4); }
// Example: 10 mm at 300 dpi is 10 × 300 / 25.4 = 118.1, which rounds to 118 pixels. The reverse
// conversions below return unrounded floats.
int TPrinterObj::mmToPixelsY(float mm) const { return redondear(double(mm) * dev().resolutionY() / 25.4); }
float TPrinterObj::pixelsToMmX(int px) const { return float(px * 25.4 / dev().resolutionX()); }
float TPrinterObj::pixelsToMmY(int px) const { return float(px * 25.4 / dev().resolutionY()); }

void TPrinterObj::computePrintArea() {
    // Margins in millimetres become pixels, shifted by the unprintable strip and clamped to the
    // printable area. Example at 300 dpi with a 50-pixel strip: a 10 mm left margin (118 pixels)
    // gives left_ 68, and a margin narrower than the strip gives 0.
    const QSize physical = dev().physicalSize();
    const QPoint offset = dev().printingOffset();
    const QSize page = dev().pageSize();
    right_ = std::min(physical.width() - mmToPixelsX(RightMargin) - offset.x(), page.width());
    bottom_ = std::min(physical.height() - mmToPixelsY(BottomMargin) - offset.y(), page.height());
    left_ = std::max(mmToPixelsX(LeftMargin) - offset.x(), 0);
    top_ = std::max(mmToPixelsY(TopMargin) - offset.y(), 0);
}

// The print area is known once the printer is made.
float TPrinterObj::PrintWidth() const {
    // dev() is called for its side effect: on first use it makes the printer and computes the
    // area, so right_ and left_ are set.
    dev();
    return pixelsToMmX(right_ - left_);
}
float TPrinterObj::PrintHeight() const {
    dev();
    return pixelsToMmY(bottom_ - top_);
}

// ---- Header and footer -----------------------------------------------------------------

void TPrinterObj::setPen(int width, const QColor &color, const QColor &background) {
    penWidth_ = width;
    penColor_ = color;
    background_ = background;
}

void TPrinterObj::printField(int n, float y) {
    const THeaderOrFooter &f = fields_[size_t(n - 1)];
    const QString text = n == PageNrField ? pageNumberText(pageNr_) : f.Text;
    // Centred fields span the whole print width. A left field starts at 0; a right field ends at
    // PrintWidth.
    if (f.Alignment != 0 && f.Alignment != 1) {
        PrintTextBlock(text, 2, 0, y, PrintWidth());
        return;
    }
    const float width = TextWidth(text);
    PrintTextBlock(text, f.Alignment, f.Alignment == 0 ? 0 : PrintWidth() - width, y, width);
}

void TPrinterObj::printHeaderAndFooter() {
    // The area is recomputed because the orientation may have changed for this sheet.
    computePrintArea();
    // CurrentX is saved because the PrintTextBlock calls below move it.
    const float currentX = CurrentX;
    dev().setFont(HeaderFont);
    setPen(HeaderLineWidth, HeaderLineColor, Qt::white);
    headerBottom_ = 0;
    footerTop_ = PrintHeight();
    auto takesPart = [this](int n) { return !fields_[size_t(n - 1)].Text.isEmpty() || n == PageNrField; };
    auto textOf = [this](int n) { return n == PageNrField ? pageNumberText(pageNr_) : fields_[size_t(n - 1)].Text; };

    // Header lines stack downward: each line starts at the lowest bottom reached so far. Fields
    // with empty text are skipped, except the page number field.
    for (int line = 1; line <= NumHeaderFields; ++line) {
        const float y = headerBottom_;
        for (int n = 1; n <= NumHeaderFields; ++n) {
            if (!takesPart(n) || fields_[size_t(n - 1)].LineNr() != line)
                continue;
            printField(n, y);
            headerBottom_ = std::max(headerBottom_, y + TextHeight(textOf(n)));
        }
    }
    // Footer lines stack upward from PrintHeight, with line -1 lowest.
    for (int line = -1; line >= -NumHeaderFields; --line) {
        const float y = footerTop_;
        for (int n = 1; n <= NumHeaderFields; ++n) {
            if (!takesPart(n) || fields_[size_t(n - 1)].LineNr() != line)
                continue;
            const float top = y - TextHeight(textOf(n));
            printField(n, top);
            footerTop_ = std::min(footerTop_, top);
        }
    }

    const float w = pixelsToMmY(penWidth_);
    // Two pen widths are left between the header or footer text and the body, which leaves room
    // for the frame's line.
    headerBottom_ += 2 * w;
    footerTop_ -= 2 * w;
    // bottomLimit_ holds the footer's top converted by yPosition.
    bottomLimit_ = yPosition(footerTop_);
    if (DrawBoxAroundHeader)
        DrawBox(false, 0, -w, PrintWidth(), headerBottom_ - w);

    dev().setFont(workingFont_);
    CurrentY = headerBottom_;
    // The frame's bottom line lies just above HeaderBottom; a body title or a table head
    // (drawn on an opaque background) starting right there would cover it.
    if (DrawBoxAroundHeader)
        CurrentY += kHuecoBajoMarcoMm;
    setPen(ReportLineWidth, ReportLineColor, ReportBackgroundColor);
    CurrentX = currentX;
}

// ---- Outputs -------------------------------------------------------------------------------

int TPrinterObj::LineCount(const QString &text) { return int(text.count(QLatin1String("\r\n"))) + 1; }

// Only CRLF counts as a line break; a bare LF does not add a line.
float TPrinterObj::TextHeight(const QString &text) const {
    // Each line is as high as "H" in the current font, whatever characters it holds.
    return LineCount(text) * pixelsToMmY(dev().textHeight(QStringLiteral("H")));
}

float TPrinterObj::TextWidth(const QString &text) const {
    int widest = 0;
    for (const QString &line : text.split(QLatin1String("\r\n")))
        widest = std::max(widest, dev().textWidth(line));
    return pixelsToMmX(widest);
}

void TPrinterObj::PrintTextBlock(const QString &text, int alignment, float x, float y, float width) {
    const int px = xPosition(x);
    int py = yPosition(y);
    const int pw = mmToPixelsX(width);
    // CurrentX and CurrentY advance even on pages outside the range, so the layout matches a full
    // print.
    CurrentY = y + TextHeight(text);
    CurrentX = x + width;
    if (!PageInRange())
        return;
    const int lineHeight = dev().textHeight(QStringLiteral("H"));
    for (const QString &line : text.split(QLatin1String("\r\n"))) {
        const int lw = dev().textWidth(line);
        int lx;
        // Left and right alignment keep the text one pen width away from the block's edge; centred
        // text ignores the pen.
        if (alignment == 0)
            lx = px + penWidth_;
        else if (alignment == 1)
            lx = px + pw - lw - penWidth_;
        else
            lx = px + (pw - lw) / 2;
        dev().drawText(QPoint(lx, py), line, background_, nullptr);
        py += lineHeight;
    }
}

// Unlike PrintTextBlock, every argument here is in device pixels. Text wider than the cell is cut
// off at the clip, and a negative width clips everything away.
void TPrinterObj::PrintCell(const QString &text, int x, int alignment, int width, int y) {
    const int h = dev().textHeight(text);
    CurrentY = yFromPosition(y + h);
    if (!PageInRange())
        return;
    const int tw = dev().textWidth(text);
    int tx;
    if (alignment == 0)
        tx = x;
    else if (alignment == 1)
        tx = x + width - tw;
    else
        tx = x + (width - tw) / 2;
    const QRect clip(x, y, std::max(width, 0), h);
    dev().drawText(QPoint(tx, y), text, background_, &clip);
}

void TPrinterObj::PrintTextAt(const QString &text, int x, int alignment, int y) {
    if (!PageInRange())
        return;
    const int tw = dev().textWidth(text);
    // Here alignment 0 ends the text at x and 1 starts it at x, the reverse of PrintTextBlock's
    // meaning; any other value centres the text on x.
    const int tx = alignment == 0 ? x - tw : alignment == 1 ? x : x - tw / 2;
    dev().drawText(QPoint(tx, y), text, background_, nullptr);
}

void TPrinterObj::DrawRect(const QRect &rect, bool filled) {
    if (PageInRange())
        dev().drawRect(rect, penWidth_, penColor_, filled ? &background_ : nullptr);
}

void TPrinterObj::DrawBox(bool filled, float left, float top, float right, float bottom) {
    // The corners are given in millimetres and converted to pixel points; the outline uses the
    // current pen.
    DrawRect(QRect(QPoint(xPosition(left), yPosition(top)), QPoint(xPosition(right), yPosition(bottom))), filled);
}

void TPrinterObj::DrawLine(int x1, int y1, int x2, int y2, const QColor &color) {
    if (PageInRange())
        dev().drawLine(QPoint(x1, y1), QPoint(x2, y2), penWidth_, color);
}
