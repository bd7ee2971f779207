// The printing device over QPrinter (see QtPrintDevice.h).
#include "printing/QtPrintDevice.h"

#include "common/ArchivoSeguro.h"
#include "data/AppError.h"

#include <QFontMetrics>
#include <QIODevice>
#include <QPdfWriter>
#include <QPrinter>

// The PDF writer's output: the bytes go to ArchivoSeguro in pieces of about 1 MiB. Qt's
// writer does not look at the result of its writes, so the first failure is kept here,
// later writes are refused, and the report asks (checkFile) after every sheet.
class SalidaPdf : public QIODevice {
public:
    explicit SalidaPdf(const QString &path) : file_(path) {
        buf_.reserve(kTrozo + 64 * 1024);
        open(QIODevice::WriteOnly);
    }
    bool isSequential() const override { return true; }
    const QString &error() const { return error_; }
    // Makes the written content the file; throws the first failure.
    void confirm() {
        flush();
        if (!error_.isEmpty())
            throw AppError(error_);
        file_.confirmar();
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override {
        if (!error_.isEmpty())
            return -1;
        buf_.append(data, size);
        if (buf_.size() >= kTrozo)
            flush();
        return error_.isEmpty() ? size : -1;
    }

private:
    static constexpr qsizetype kTrozo = 1 << 20;
    void flush() {
        if (!error_.isEmpty() || buf_.isEmpty())
            return;
        try {
            file_.escribir(buf_);
            buf_.truncate(0);
        } catch (const AppError &e) {
            error_ = e.texto();
        }
    }

    ArchivoSeguro file_;
    QByteArray buf_;
    QString error_;
};

QtPrintDevice::QtPrintDevice() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    printerChanged();
}

QtPrintDevice::~QtPrintDevice() { abortJob(); }

void QtPrintDevice::printerChanged() {
    // The page layout's margins are kept at the printer's unprintable strip, so the
    // report's own margins are measured from the paper's edge.
    printer_->setFullPage(false);
    printer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool QtPrintDevice::available() const { return printer_->isValid(); }

QString QtPrintDevice::name() const {
    if (printer_->outputFormat() == QPrinter::PdfFormat)
        return file_ ? target_ : printer_->outputFileName();
    return printer_->printerName();
}

QSize QtPrintDevice::pageSize() const { return QSize(printer_->width(), printer_->height()); }

QSize QtPrintDevice::physicalSize() const {
    return printer_->paperRect(QPrinter::DevicePixel).toRect().size();
}

QPoint QtPrintDevice::printingOffset() const {
    const QRectF paper = printer_->paperRect(QPrinter::DevicePixel);
    const QRectF page = printer_->pageRect(QPrinter::DevicePixel);
    return (page.topLeft() - paper.topLeft()).toPoint();
}

int QtPrintDevice::resolutionX() const { return printer_->logicalDpiX(); }
int QtPrintDevice::resolutionY() const { return printer_->logicalDpiY(); }

bool QtPrintDevice::landscape() const { return printer_->pageLayout().orientation() == QPageLayout::Landscape; }

void QtPrintDevice::setLandscape(bool on) {
    const QPageLayout::Orientation o = on ? QPageLayout::Landscape : QPageLayout::Portrait;
    printer_->setPageOrientation(o);
    if (pdf_)
        pdf_->setPageOrientation(o);
}

int QtPrintDevice::copies() const { return printer_->copyCount(); }
void QtPrintDevice::setCopies(int n) { printer_->setCopyCount(n); }

void QtPrintDevice::beginJob(const QString &title) {
    abortJob();
    printer_->setDocName(title);
    inJob_ = true;
}

void QtPrintDevice::startDocument() {
    target_.clear();
    QPaintDevice *device = printer_.get();
    if (printer_->outputFormat() == QPrinter::PdfFormat) {
        target_ = printer_->outputFileName();
        if (target_.isEmpty())
            throw AppError(QStringLiteral("No file was chosen to print to"));
        // Throws, naming the file, when nothing can be written there.
        file_ = std::make_unique<SalidaPdf>(target_);
        // The writer draws what the printer would: same page, margins and resolution, so
        // the printer's measures hold for it.
        pdf_ = std::make_unique<QPdfWriter>(file_.get());
        pdf_->setResolution(printer_->resolution());
        pdf_->setPageLayout(printer_->pageLayout());
        pdf_->setPdfVersion(printer_->pdfVersion());
        pdf_->setTitle(printer_->docName());
        pdf_->setCreator(printer_->creator());
        device = pdf_.get();
    }
    if (!painter_.begin(device)) {
        dropFile();
        throw AppError(QStringLiteral("Cannot print on \"%1\"").arg(target_.isEmpty() ? name() : target_));
    }
    checkFile();
}

void QtPrintDevice::checkFile() const {
    if (file_ && !file_->error().isEmpty())
        throw AppError(file_->error());
}

void QtPrintDevice::newSheet() {
    if (!inJob_)
        return;
    if (!painter_.isActive()) {
        startDocument();
        return;
    }
    const bool ok = pdf_ ? pdf_->newPage() : printer_->newPage();
    // The sheet just finished has gone to the file.
    checkFile();
    if (!ok)
        throw AppError(QStringLiteral("Cannot start a new page on \"%1\"").arg(name()));
}

void QtPrintDevice::endJob() {
    if (!inJob_)
        return;
    inJob_ = false;
    if (!painter_.isActive())
        return; // no sheet: nothing to print
    const bool ok = painter_.end() && (pdf_ || printer_->printerState() != QPrinter::Error);
    if (!ok) {
        dropFile();
        throw AppError(QStringLiteral("The report could not be printed on \"%1\"").arg(name()));
    }
    if (file_) {
        // The complete PDF takes the chosen name in one step, replacing an older file;
        // a failed write, fsync or rename keeps the older file and is reported.
        pdf_.reset();
        try {
            file_->confirm();
        } catch (...) {
            dropFile();
            throw;
        }
        dropFile();
    }
}

void QtPrintDevice::abortJob() {
    if (!inJob_)
        return;
    inJob_ = false;
    if (painter_.isActive()) {
        // A printer that cannot take a job back gets what was drawn so far.
        if (!pdf_)
            printer_->abort();
        painter_.end();
    }
    dropFile();
}

void QtPrintDevice::dropFile() {
    // The writer goes before its output; the output drops what was written.
    pdf_.reset();
    file_.reset();
}

void QtPrintDevice::setFont(const QFont &font) {
    font_ = font;
    if (painter_.isActive())
        painter_.setFont(font_);
}

int QtPrintDevice::textWidth(const QString &text) const {
    return QFontMetrics(font_, printer_.get()).horizontalAdvance(text);
}

int QtPrintDevice::textHeight(const QString &) const { return QFontMetrics(font_, printer_.get()).height(); }

void QtPrintDevice::drawText(QPoint at, const QString &text, const QColor &background, const QRect *clip) {
    if (!painter_.isActive())
        return;
    painter_.save();
    painter_.setFont(font_);
    const QFontMetrics fm(font_, printer_.get());
    if (clip)
        painter_.setClipRect(*clip);
    painter_.fillRect(QRect(at, QSize(fm.horizontalAdvance(text), fm.height())), background);
    painter_.setPen(Qt::black);
    painter_.drawText(QPoint(at.x(), at.y() + fm.ascent()), text);
    painter_.restore();
}

void QtPrintDevice::drawRect(const QRect &rect, int penWidth, const QColor &penColor, const QColor *fill) {
    if (!painter_.isActive())
        return;
    painter_.save();
    QPen pen(penColor);
    pen.setWidth(penWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter_.setPen(pen);
    painter_.setBrush(fill ? QBrush(*fill) : QBrush(Qt::NoBrush));
    painter_.drawRect(QRectF(rect.left(), rect.top(), rect.right() - rect.left(), rect.bottom() - rect.top()));
    painter_.restore();
}

void QtPrintDevice::drawLine(QPoint from, QPoint to, int penWidth, const QColor &penColor) {
    if (!painter_.isActive())
        return;
    painter_.save();
    QPen pen(penColor);
    pen.setWidth(penWidth);
    painter_.setPen(pen);
    painter_.drawLine(from, to);
    painter_.restore();
}
