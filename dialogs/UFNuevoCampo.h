// The field dialog: one column's name, type (with size and decimals), default and
// flags. It never touches the database: on confirmation it writes one field-list row
// straight into its caller's list, the New Table dialog's or the main window's.
#pragma once

#include "common/UTipos.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class ReportList;

class TFNuevoCampo : public QDialog {
    Q_OBJECT
public:
    explicit TFNuevoCampo(QWidget *owner = nullptr);

    // Who called: "FNuevaTabla" (the New Table dialog) or "FPrincipal" (the main window).
    QString Origen = QStringLiteral("FNuevaTabla");
    // "alta" adds a field; "modificacion" edits row IndiceCampo of the main window's list.
    QString Modo = QStringLiteral("alta");
    int IndiceCampo = -1;
    // True once the user confirmed and the row was written.
    bool Aceptado = false;

    // The lists the row may go to, set by the caller: the New Table dialog's
    // JvListaCampos and the main window's JvLVFields.
    ReportList *ListaNuevaTabla = nullptr;
    ReportList *ListaPrincipal = nullptr;

    // Fills the controls from a field-list row for editing: name, default, the type split
    // into base type, size and decimals, and the four check boxes (each change runs its
    // click rule). A type the list and the size cannot give back as it is (INT, DATETIME,
    // VARCHAR (30), no type at all) gets an item of its own, selected, so confirming
    // without picking another type keeps it.
    void LlenarDesdeFila(const FilaCampo &fila);
    // The whole edit preparation of the main window: Origen "FPrincipal", Modo
    // "modificacion", captions "Edit Field", the row index, the target list and the
    // controls filled from that row.
    void PrepararEdicion(ReportList *lista, int indice);

    // The type cell split as the edit mode shows it: upper-cased base type, size, decimals.
    struct TipoSeparado {
        QString base;
        QString largo;
        QString decimales;
    };
    static TipoSeparado SepararTipo(const QString &tipo);

    QLabel *Label1;
    QLineEdit *EditNombre;
    QLabel *Label2;
    QListWidget *LBTipoCampo;
    QLabel *LabelLargo;
    QLineEdit *EditLargo;
    QLabel *LabelDecimales;
    QLineEdit *EditDecimales;
    QLabel *LabelDefault;
    QLineEdit *EditDefault;
    QCheckBox *CBNull;
    QCheckBox *CBPrimaryKey;
    QCheckBox *CBUnique;
    QCheckBox *CBAutoIncrement;
    QPushButton *BAceptar;
    QPushButton *BCancelar;

    // Caption of the item that stands for a loaded column without a declared type.
    static QString SinTipo() { return QStringLiteral("(no type)"); }

private:
    // In edit mode, the item holding the loaded type when no item of the list gives it.
    QListWidgetItem *ItemTipoCargado = nullptr;
    QString TipoCargado;
    bool ConTipoCargado = false;
    // The type the controls describe: the selected item, with size and decimals.
    QString tipoArmado() const;
    void LBTipoCampoClick();
    void CBPrimaryKeyClick();
    void CBAutoIncrementClick();
    void BAceptarClick();
    QString tipoSeleccionado() const;
    void mostrarDefault(bool visible);
    bool eventFilter(QObject *obj, QEvent *event) override;
};
