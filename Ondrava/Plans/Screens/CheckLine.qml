import QtQuick
import Ondrava.Kit
import Ondrava.Plans

// The line under a loan sheet's fields: what is wrong in red, or what the change would do.
Text {
    // The rate or the prepayment sheet's.
    property LoanSheetModel model: null

    objectName: "check-line"
    visible: !!model && model.line.length > 0
    width: parent ? parent.width : implicitWidth
    wrapMode: Text.Wrap
    text: model ? model.line : ""
    font: Theme.caption
    color: model && model.lineAlert ? Theme.danger : Theme.inkSecondary
}
