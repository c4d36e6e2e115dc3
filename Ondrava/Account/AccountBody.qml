import QtQuick
import Ondrava.Account

// The compact account content for other screens' sheets.
AccountContent {
    compact: true
}
