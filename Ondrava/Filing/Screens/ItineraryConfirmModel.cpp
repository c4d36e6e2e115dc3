#include "ItineraryConfirmModel.h"

#include "FilingScreenServices.h"
#include "TripCalendar.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>

namespace {

QString sheetText(const char *text, int count = -1)
{
    return QCoreApplication::translate("ItineraryConfirm", text, nullptr, count);
}

QString kindKey(TripSegment::Kind kind)
{
    switch (kind) {
    case TripSegment::Kind::flight:
        return QStringLiteral("flight");
    case TripSegment::Kind::train:
        return QStringLiteral("train");
    case TripSegment::Kind::hotel:
        break;
    }
    return QStringLiteral("hotel");
}

QString symbolOf(TripSegment::Kind kind)
{
    switch (kind) {
    case TripSegment::Kind::flight:
        return QStringLiteral("airplane");
    case TripSegment::Kind::train:
        return QStringLiteral("tram.fill");
    case TripSegment::Kind::hotel:
        break;
    }
    return QStringLiteral("bed.double.fill");
}

} // namespace

ItineraryConfirmModel::ItineraryConfirmModel(FilingScreenServices *services, QString file,
                                             QList<TripSegment> segments, QObject *parent)
    : QAbstractListModel(parent), m_services(services), m_file(std::move(file)), m_segments(std::move(segments))
{
}

int ItineraryConfirmModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_segments.size());
}

QVariant ItineraryConfirmModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_segments.size())
        return {};
    const TripSegment &segment = m_segments.at(index.row());
    switch (role) {
    case SegmentIdRole:
        return segment.id;
    case CodeRole:
        return segment.code;
    case KindRole:
        return kindKey(segment.kind);
    case SymbolRole:
        return symbolOf(segment.kind);
    case TitleRole:
        return segment.title();
    case LineRole:
        return segment.detail() + QStringLiteral(" · ") + segment.reminderHint();
    case IncludeRole:
        return segment.include;
    default:
        return {};
    }
}

QHash<int, QByteArray> ItineraryConfirmModel::roleNames() const
{
    return {{SegmentIdRole, "segmentId"}, {CodeRole, "code"},   {KindRole, "kind"},      {SymbolRole, "symbol"},
            {TitleRole, "title"},         {LineRole, "line"},   {IncludeRole, "include"}};
}

QString ItineraryConfirmModel::header() const
{
    return sheetText("从 %1 识别到 %n 段行程。确认后写入系统日历，并在出发前提醒你。", int(m_segments.size()))
        .arg(m_file);
}

bool ItineraryConfirmModel::canConfirm() const
{
    return !m_busy && std::any_of(m_segments.begin(), m_segments.end(), [](const TripSegment &s) { return s.include; });
}

QString ItineraryConfirmModel::confirmText() const
{
    return m_busy ? sheetText("正在添加…") : sheetText("确认添加");
}

void ItineraryConfirmModel::setInclude(int row, bool include)
{
    if (row < 0 || row >= m_segments.size() || m_segments[row].include == include)
        return;
    m_segments[row].include = include;
    emit dataChanged(index(row), index(row), {IncludeRole});
    emit changed();
}

bool ItineraryConfirmModel::confirm()
{
    if (!canConfirm() || !m_services || !m_services->store())
        return false;
    m_busy = true;
    emit changed();
    const TripCalendar::Result result = TripCalendar::addTrip(m_segments, *m_services->store(),
                                                              m_services->calendarFolder(),
                                                              QDateTime::currentDateTime());
    if (!result.saved) {
        m_busy = false;
        emit changed();
        m_services->toast(sheetText("保存失败：数据暂时无法写入，请稍后再试"));
        return false;
    }
    m_services->toast(result.error ? *result.error
                                   : sheetText("已加入 %1、%2")
                                         .arg(sheetText("%n 个日程", result.events), sheetText("%n 个提醒", result.reminders)));
    emit dismissRequested();
    return true;
}

void ItineraryConfirmModel::cancel()
{
    emit dismissRequested();
}
