import QtQuick
import Ondrava.Shell

// The me tab with the sync's notice card; `model` goes to the screen itself, which offers only
// the routes the window has screens for.
MeScreen {
    noticeCard: syncNoticeCard

    Component {
        id: syncNoticeCard
        SyncNoticeCard {}
    }
}
