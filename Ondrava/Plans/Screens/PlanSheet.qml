import QtQuick
import Ondrava.Kit

// The frame of every plan sheet: a titled sheet body that takes medium and large heights.
SheetBody {
    detents: ["medium", "large"]
    implicitWidth: 480
}
