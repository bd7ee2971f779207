// The "Export to SQL Script File" dialog: the destination file, what to write
// (structure, data, a transaction around it) and which tables, then the export itself.
// The script is written while the rows are read; the dialog shows which table it is at
// and keeps repainting meanwhile. Created for one use and destroyed afterwards.
#pragma once

#include "widgets/ListaMarcable.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class QPushButton;
class SqliteConnection;

class TFExportarSQL : public QDialog {
    Q_OBJECT
public:
    // Reads the table list of `conn` (errors reach the caller).
    explicit TFExportarSQL(SqliteConnection &conn, QWidget *owner = nullptr);

    QLabel *Label1;
    QLineEdit *EditNombreArchivo;
    QPushButton *BElegirArchivo;
    QGroupBox *GroupBox1;
    QCheckBox *CBEstructura;
    QCheckBox *CBData;
    QCheckBox *CBIncluirTransaccion;
    QLabel *Label2;
    ListaMarcable *CLBTablas; // one check item per table, in three columns
    QLabel *LabelProgreso;  // the table being written and its rows so far
    QPushButton *Button2;   // "Start Export"
    QPushButton *Button1;   // "Cancel"

    void FormCreate();
    void BElegirArchivoClick();
    void Button2Click();
    void Button1Click();

    bool exportando() const { return exportando_; }

    // While an export runs, closing waits until it has finished.
    void reject() override;

private:
    void habilitarEntradas(bool on);

    SqliteConnection &conn_;
    bool exportando_ = false;
    bool cerrarAlTerminar_ = false;
};
