import QtQuick
import Ondrava.Kit

// Row separator lines in the theme's separator colour.
RowSeparatorLines {
    color: Theme.line
}
