// The printing device over QPrinter (see QtPrintDevice.h).
#include "printing/QtPrintDevice.h"

#include "data/AppError.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPrinter>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
        return partial_ ? target_ : printer_->outputFileName();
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
    printer_->setPageOrientation(on ? QPageLayout::Landscape : QPageLayout::Portrait);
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
    if (printer_->outputFormat() == QPrinter::PdfFormat) {
        target_ = printer_->outputFileName();
        if (target_.isEmpty())
            throw AppError(QStringLiteral("No file was chosen to print to"));
        const QFileInfo fi(target_);
        partial_ = std::make_unique<QTemporaryFile>(fi.absoluteDir().filePath(QStringLiteral(".") + fi.fileName() +
                                                                                QStringLiteral(".XXXXXX")));
        if (!partial_->open()) {
            const QString msg = partial_->errorString();
            partial_.reset();
            throw AppError(QStringLiteral("Cannot write the file \"%1\": %2").arg(target_, msg));
        }
        partial_->close();
        printer_->setOutputFileName(partial_->fileName());
    }
    if (!painter_.begin(printer_.get())) {
        dropFile();
        throw AppError(QStringLiteral("Cannot print on \"%1\"").arg(target_.isEmpty() ? name() : target_));
    }
}

void QtPrintDevice::newSheet() {
    if (!inJob_)
        return;
    if (!painter_.isActive()) {
        startDocument();
        return;
    }
    if (!printer_->newPage())
        throw AppError(QStringLiteral("Cannot start a new page on \"%1\"").arg(name()));
}

void QtPrintDevice::endJob() {
    if (!inJob_)
        return;
    inJob_ = false;
    if (!painter_.isActive())
        return; // no sheet: nothing to print
    const bool ok = painter_.end() && printer_->printerState() != QPrinter::Error;
    if (!ok) {
        dropFile();
        throw AppError(QStringLiteral("The report could not be printed on \"%1\"").arg(name()));
    }
    finishFile();
}

void QtPrintDevice::abortJob() {
    if (!inJob_)
        return;
    inJob_ = false;
    if (painter_.isActive()) {
        // A printer that cannot take a job back gets what was drawn so far.
        printer_->abort();
        painter_.end();
    }
    dropFile();
}

void QtPrintDevice::finishFile() {
    if (!partial_)
        return;
    // The complete PDF takes the chosen name in one step, replacing an older file.
    const QString from = partial_->fileName();
    QFile::setPermissions(from, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(target_).constData()) != 0) {
        const QString msg = QString::fromLocal8Bit(std::strerror(errno));
        dropFile();
        throw AppError(QStringLiteral("Cannot write the file \"%1\": %2").arg(target_, msg));
    }
    partial_->setAutoRemove(false);
    dropFile();
}

void QtPrintDevice::dropFile() {
    // The printer keeps offering the file the user chose, not the temporary one.
    if (partial_)
        printer_->setOutputFileName(target_);
    partial_.reset();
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
