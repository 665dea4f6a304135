/*
 * Builds the plant and income panels once and afterwards only rewrites the texts of their labels.
 * The constructor creates the value labels, lays them out under captions and puts two blocks into
 * one grid cell, of which one is shown at a time. A refresh enters through
 * GetDetailListSelectionInfo, which looks up the selected inverter in the shared state, picks the
 * block, fills it and ends in ShowPlantSummary for the plant figures. After the texts are set,
 * fitValues adjusts the label sizes, while fitPanels sets the panel heights when the block, its
 * designed height or the language changes. Selection details go back through the shared selection
 * state and two signals.
 */
#include "StatusPanels.h"

#include "core/Calibration.h"
#include "core/Conversions.h"
#include "core/NumberText.h"
#include "core/PlantSummary.h"
#include "core/Texts.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qzm {

namespace {

// The bracketed selectors match the dynamic properties "value" and "heading" that value() and
// group() set, so a label created without them falls back to the plain silver caption style.
const char* kPanelStyle =
    "QWidget { background: rgb(42,42,42); } QLabel { color: silver; font-size: 12px; }"
    "QLabel[value=\"true\"] { color: white; }"
    "QLabel[heading=\"true\"] { color: rgb(255,139,23); font-weight: bold; }";

// Heading across both columns in row 0, then one caption and value pair per row from row 1. The
// labels arrive as children of the page and the layout reparents them to the new widget, so a
// label can stand in one group only. The empty row after the last pair takes the spare height and
// keeps the rows packed at the top.
QWidget* group(QWidget* parent, QLabel* heading,
               const std::vector<std::pair<QLabel*, QLabel*>>& rows) {
  auto* w = new QWidget(parent);
  auto* g = new QGridLayout(w);
  g->setContentsMargins(4, 2, 4, 2);
  g->setVerticalSpacing(1);
  heading->setProperty("heading", true);
  g->addWidget(heading, 0, 0, 1, 2);
  int r = 1;
  for (const auto& [cap, val] : rows) {
    g->addWidget(cap, r, 0);
    g->addWidget(val, r, 1);
    ++r;
  }
  g->setColumnStretch(1, 1);
  g->setRowStretch(r, 1);
  return w;
}

}  // namespace

// Registers the label in values_ as well as creating it; a figure label made any other way would
// be passed over by fitValues.
QLabel* StatusPanels::value(const char* name) {
  auto* l = new QLabel(this);
  l->setObjectName(QString::fromLatin1(name));
  l->setProperty("value", true);
  values_.push_back(l);
  return l;
}

// Width only grows, height follows the text. A label fixed at 80x15 whose text now needs 64x15 is
// skipped; one that needs 92x15 becomes 92x15 and stays that wide. Equal minimum and maximum sizes
// show that the label was fixed before, so a new label gets its size on the first pass even if its
// text is empty.
void StatusPanels::fitValues() {
  for (QLabel* l : values_) {
    const QSize hint = l->sizeHint();
    if (hint.width() <= l->minimumWidth() && hint.height() == l->minimumHeight() &&
        l->minimumSize() == l->maximumSize())
      continue;
    l->setFixedSize(std::max(hint.width(), l->minimumWidth()), hint.height());
  }
}

QLabel* StatusPanels::caption(const char* name) {
  auto* l = new QLabel(this);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

// State and selection are kept as references and must outlive the widget. The value labels have to
// exist before the groups below are built, because the layouts take the pointers as they are at
// that moment.
StatusPanels::StatusPanels(SharedState& state, SelectionState& selection, PowerOf power,
                           QWidget* parent)
    : QWidget(parent), state_(state), sel_(selection), power_(std::move(power)) {
  lblTotalKWHDay = value("lblTotalKWHDay");
  lblTotalKWHMonth = value("lblTotalKWHMonth");
  lblTotalKWH = value("lblTotalKWH");
  lblTotalPower = value("lblTotalPower");
  lblSaveC = value("lblSaveC");
  lblSaveCO2 = value("lblSaveCO2");
  lblSaveSO2 = value("lblSaveSO2");
  lblSaveNO2 = value("lblSaveNO2");
  // The object names of these two labels differ from their field names, so a lookup by object name
  // needs the names ending in 1.
  lblNoSelectionKWHDay = value("lblTotalKWHDay1");
  lblNoSelectionPower = value("lblTotalPower1");
  lblInverterDCCurrent = value("lblInverterDCCurrent");
  lblInverterDCVoltage = value("lblInverterDCVoltage");
  lblInverterDCPower = value("lblInverterDCPower");
  lblInverterACCurrent = value("lblInverterACCurrent");
  lblInverterACVoltage = value("lblInverterACVoltage");
  lblInverterACPower = value("lblInverterACPower");
  lblInverterID = value("lblInverterID");
  lblInverterStatus = value("lblInverterStatus");
  lblInverterPowerTrack = value("lblInverterPowerTrack");
  lblInverterTemperature = value("lblInverterTemperature");
  lblInverterKWH = value("lblInverterKWH");
  lblInverterModel = value("lblInverterModel");
  lblPatroling = value("lblPatroling");
  lblSellDay = value("lblSellDay");
  lblSellMonth = value("lblSellMonth");
  lblSellYear = value("lblSellYear");
  lblSellAll = value("lblSellAll");

  // Plant panel.
  tabPlant = new QTabWidget(this);
  tabPlant->setObjectName(QStringLiteral("RzPageControl1"));
  // Created without a parent: addTab hands the page to the tab widget, which then owns it.
  pnlStatus = new QWidget;
  pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
  pnlStatus->setStyleSheet(QString::fromLatin1(kPanelStyle));
  tabPlant->addTab(pnlStatus, QString());
  auto* plant = new QGridLayout(pnlStatus);
  plant->setContentsMargins(2, 2, 2, 2);
  plant->setSpacing(0);
  plant->addWidget(group(pnlStatus, caption("Label17"),
                         {{caption("Label5"), lblTotalKWHDay},
                          {caption("Label3"), lblTotalKWHMonth},
                          {caption("Label15"), lblTotalKWH},
                          {caption("Label10"), lblTotalPower}}),
                   0, 0);
  plant->addWidget(group(pnlStatus, caption("Label18"),
                         {{caption("Label19"), lblSaveC},
                          {caption("Label25"), lblSaveCO2},
                          {caption("Label26"), lblSaveSO2},
                          {caption("Label24"), lblSaveNO2}}),
                   0, 1);

  pnlTotalPower = new QWidget(pnlStatus);
  pnlTotalPower->setObjectName(QStringLiteral("pnlTotalPower"));
  auto* totals = new QVBoxLayout(pnlTotalPower);
  totals->setContentsMargins(6, 2, 6, 2);
  lblNoSelectionKWHDay->setStyleSheet(QStringLiteral("font-size: 16px; color: rgb(53,197,213);"));
  lblNoSelectionPower->setStyleSheet(QStringLiteral("font-size: 16px; color: rgb(53,197,213);"));
  totals->addWidget(lblNoSelectionKWHDay);
  totals->addWidget(lblNoSelectionPower);
  plant->addWidget(pnlTotalPower, 1, 0, 1, 2);

  // Takes the same grid cell as pnlTotalPower, so exactly one of the two should be visible;
  // ShowBlock keeps it that way.
  pnlInverterStatus = new QWidget(pnlStatus);
  pnlInverterStatus->setObjectName(QStringLiteral("pnlInverterStatus"));
  auto* inv = new QHBoxLayout(pnlInverterStatus);
  inv->setContentsMargins(0, 0, 0, 0);
  inv->setSpacing(0);
  inv->addWidget(group(pnlInverterStatus, caption("Label27"),
                       {{caption("Label36"), lblInverterDCCurrent},
                        {caption("Label37"), lblInverterDCVoltage},
                        {caption("Label38"), lblInverterDCPower}}));
  inv->addWidget(group(pnlInverterStatus, caption("Label28"),
                       {{caption("Label39"), lblInverterACCurrent},
                        {caption("Label40"), lblInverterACVoltage},
                        {caption("Label41"), lblInverterACPower}}));
  inv->addWidget(group(pnlInverterStatus, caption("Label30"),
                       {{caption("Label33"), lblInverterID},
                        {caption("Label34"), lblInverterStatus},
                        {caption("Label11"), lblInverterPowerTrack},
                        {caption("Label35"), lblInverterTemperature},
                        {caption("Label12"), lblInverterKWH},
                        {caption("Label9"), lblInverterModel},
                        {caption("Label32"), lblPatroling}}));
  plant->addWidget(pnlInverterStatus, 1, 0, 1, 2);
  plant->setRowStretch(1, 1);

  // Income panel.
  tabIncome = new QTabWidget(this);
  tabIncome->setObjectName(QStringLiteral("RzPageControl2"));
  pnlMoney = new QWidget;
  pnlMoney->setObjectName(QStringLiteral("pnlMoney"));
  pnlMoney->setStyleSheet(QString::fromLatin1(kPanelStyle));
  tabIncome->addTab(pnlMoney, QString());
  auto* money = new QGridLayout(pnlMoney);
  money->setContentsMargins(6, 2, 6, 2);
  money->addWidget(caption("Label29"), 0, 0);
  money->addWidget(lblSellDay, 0, 1);
  money->addWidget(caption("Label45"), 0, 2);
  money->addWidget(lblSellMonth, 0, 3);
  money->addWidget(caption("Label46"), 1, 0);
  money->addWidget(lblSellYear, 1, 1);
  money->addWidget(caption("Label48"), 1, 2);
  money->addWidget(lblSellAll, 1, 3);
  money->setColumnStretch(1, 1);
  money->setColumnStretch(3, 1);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(tabPlant);
  column->addWidget(tabIncome);
  column->addStretch(1);
  // The explicit hide gives ShowBlock a definite starting state: totals block shown, height
  // kHeightFirstShow.
  pnlInverterStatus->hide();
  // Comes last because the captions can reach only widgets that already exist, and the heights are
  // measured from the finished layouts.
  IniUILanguage();
}

// The order matters: new captions change the line heights and fitValues changes the label sizes,
// and fitPanels measures the result of both.
void StatusPanels::IniUILanguage() {
  ApplyCaptions(*this, MainCaptionTable(), state_);
  fitValues();
  fitPanels();
}

// Returns early when neither the block nor the height changes, so periodic refreshes cause no
// relayout. The test uses isHidden, which tells the block's own setting; isVisible would also be
// false whenever the page around it is not on screen. Visibility is switched before fitPanels
// because a layout leaves hidden widgets out of its size hint.
void StatusPanels::ShowBlock(bool inverter, int designedHeight) {
  if (inverter == !pnlInverterStatus->isHidden() && designedHeight == designedHeight_) return;
  pnlTotalPower->setHidden(inverter);
  pnlInverterStatus->setVisible(inverter);
  // Remembered because a language change calls fitPanels again without passing a height.
  designedHeight_ = designedHeight;
  fitPanels();
}

void StatusPanels::fitPanels() {
  for (QTabWidget* panel : {tabPlant, tabIncome}) {
    // The rows' heights come from the fonts the style sheet gives the captions. Nested layouts
    // pass a changed size on only when their events run: measure from fresh size hints.
    panel->ensurePolished();
    for (QWidget* w : panel->findChildren<QWidget*>()) w->updateGeometry();
  }
  // The designed height is a lower limit. With rows that need 231 pixels, a designed 205 gives 231
  // and a designed 250 stays 250.
  tabPlant->setFixedHeight(std::max(designedHeight_, tabPlant->sizeHint().height()));
  tabIncome->setFixedHeight(std::max(kHeightIncome, tabIncome->sizeHint().height()));
}

// Writes only the two lines of the totals block, as placeholders until ShowPlantSummary replaces
// them. Which block is visible is left to ShowBlock.
void StatusPanels::ShowInitialTotals() {
  lblNoSelectionKWHDay->setText(LangText(state_, Txt::TodayTotal) + " 0 " +
                                LangText(state_, Txt::Kwh));
  lblNoSelectionPower->setText(LangText(state_, Txt::PowerNow) + " 0 W");
  fitValues();
}

void StatusPanels::ShowPlantSummary() {
  const double P = PlantPower(state_, power_);
  const QString kwh = QLatin1Char(' ') + LangText(state_, Txt::Kwh);
  lblTotalKWHDay->setText(Written(RoundTo(4, state_.PlantKwhDay)) + kwh);
  lblTotalKWHMonth->setText(Written(RoundTo(4, state_.PlantKwhMonth)) + kwh);
  lblTotalKWH->setText(Written(RoundTo(4, state_.PlantKwhAll)) + kwh);
  // ScalePower and PowerUnit both start from the same unscaled P, so that the number and its unit
  // belong together.
  const QString power = Written(RoundTo(2, ScalePower(P))) + QLatin1Char(' ') + PowerUnit(P);
  lblTotalPower->setText(power);

  const Savings saved = SavingsOf(state_.PlantKwhAll);
  const QString ton = QLatin1Char(' ') + LangText(state_, Txt::Ton);
  lblSaveC->setText(Written(saved.coal) + ton);
  lblSaveCO2->setText(Written(saved.co2) + ton);
  lblSaveSO2->setText(Written(saved.so2) + ton);
  lblSaveNO2->setText(Written(saved.no2) + ton);

  lblNoSelectionKWHDay->setText(LangText(state_, Txt::TodayTotal) + QLatin1Char(' ') +
                                Written(RoundTo(4, state_.PlantKwhDay)) + kwh);
  lblNoSelectionPower->setText(LangText(state_, Txt::PowerNow) + QLatin1Char(' ') + power);

  // One price applies to all four periods, so a changed SellPowerPrice also revalues the energy of
  // past months and years at the next refresh.
  const auto income = [&](double kwhValue) {
    return QLatin1Char(' ') + CurrencySymbol + Written(IncomeOf(kwhValue, state_.SellPowerPrice));
  };
  lblSellDay->setText(income(state_.PlantKwhDay));
  lblSellMonth->setText(income(state_.PlantKwhMonth));
  lblSellYear->setText(income(state_.PlantKwhYear));
  lblSellAll->setText(income(state_.PlantKwhAll));
  fitValues();
}

// Slot numbers start at 1, and a result of 0 or less counts as no selection. Both branches update
// CurSelNum and emit the caption, then end in ShowPlantSummary, whose fitValues call also sizes
// the labels filled here.
void StatusPanels::GetDetailListSelectionInfo() {
  const int n = FindInverter(state_, sel_.CurSelMIID);
  if (n > 0) {
    const InverterSlot& s = state_.slot(n);
    ShowBlock(true, kHeightSelected);
    sel_.CurSelNum = QString::number(n);
    emit selectionCaption(LangText(state_, Txt::SelectedNumber) + sel_.CurSelNum);
    // Either flag keeps a refresh from moving the power bars while the operator is adjusting them.
    if (!sel_.bPowerBarHeld && !sel_.bPowerKeyAdjust) emit powerBarsMoved(s.PowerTrack);

    lblInverterID->setText(s.InverterID);
    lblPatroling->setText(LangText(state_, s.PatrolFlag ? Txt::Yes : Txt::No));
    const QString t = Written(s.Temperature);
    // Exactly 100 is still shown plain; only values above it get the mark.
    lblInverterTemperature->setText(s.Temperature <= 100 ? t + QStringLiteral(" ℃")
                                                         : t + QStringLiteral(" ℃ (") +
                                                               LangText(state_, Txt::High) + ")");
    lblInverterModel->setText(ModelName(s.InverterModel));
    lblInverterPowerTrack->setText(QString::number(s.PowerTrack) + "%");

    // On a fault the six electrical readings are blanked, since the labels would otherwise keep
    // the figures of the previous refresh. Identity, temperature, power limit and the day's energy
    // stay visible.
    if (s.InverterStatus == StatusFault) {
      lblInverterStatus->setText(LangText(state_, Txt::StatusFault));
      lblInverterKWH->setText(Written(s.KwhDay) + QLatin1Char(' ') + LangText(state_, Txt::Kwh));
      for (QLabel* l : {lblInverterDCCurrent, lblInverterDCVoltage, lblInverterDCPower,
                        lblInverterACCurrent, lblInverterACVoltage, lblInverterACPower})
        l->clear();
    } else {
      const int text = s.InverterStatus == StatusOn    ? Txt::StatusOn
                       : s.InverterStatus == StatusOff ? Txt::StatusOff
                                                       : Txt::StatusNull;
      lblInverterStatus->setText(LangText(state_, text));
      lblInverterKWH->setText(Written(RoundTo(4, s.KwhDay)) + QLatin1Char(' ') +
                              LangText(state_, Txt::Kwh));
      lblInverterDCCurrent->setText(Written(RoundTo(2, s.DcCurrent / 10000.0)) + " Amp");

      const QString under = QStringLiteral(" (") + LangText(state_, Txt::Under) + ")";
      const QString over = QStringLiteral(" (") + LangText(state_, Txt::Over) + ")";
      const QString dcv = Written(RoundTo(2, s.DcVoltage / 10000.0)) + " Vdc";
      // Voltages are stored x10000, so the limits are 20 V and 100 V, both still normal. A stored
      // 183500 reads 18.35 Vdc and is marked as under.
      lblInverterDCVoltage->setText(s.DcVoltage < 200000    ? dcv + under
                                    : s.DcVoltage > 1000000 ? dcv + over
                                                            : dcv);
      // Both factors are x10000, hence the division by 1e8: 85000 (8.5 A) times 300000 (30 V) is
      // 2.55e10, giving 255 W. Casting first keeps the product in double; that value would not fit
      // a 32-bit integer.
      const double p = static_cast<double>(s.DcCurrent) * static_cast<double>(s.DcVoltage) / 1e8;
      lblInverterDCPower->setText(Written(ScalePower(RoundTo(2, p))) + QLatin1Char(' ') +
                                  PowerUnit(p));

      lblInverterACCurrent->setText(Written(RoundTo(2, s.AcCurrent / 10000.0)) + " Amp");
      const Fixed4 a = s.AcVoltage;
      const QString acv = Written(RoundTo(2, a / 10000.0)) + " Vac";
      // Two bands count as normal, 80 to 162 V and 180 to 262 V, limits included. The gap between
      // them is marked as under, so 170 V is under while 120 V is not; above 262 V is over.
      const bool acUnder = a < 800000 || (a > 1620000 && a < 1800000);
      lblInverterACVoltage->setText(acUnder ? acv + under : a > 2620000 ? acv + over : acv);
      // Comes from the power callback, not from the current and voltage shown above, so it can
      // differ from their product. PlantPower gets the same callback for the plant total.
      const double q = static_cast<double>(power_(s)) / 10000;
      lblInverterACPower->setText(Written(RoundTo(2, ScalePower(q))) + QLatin1Char(' ') +
                                  PowerUnit(q));
    }
  } else {
    ShowBlock(false, kHeightTotals);
    for (QLabel* l : {lblInverterDCCurrent, lblInverterDCVoltage, lblInverterDCPower,
                      lblInverterACCurrent, lblInverterACVoltage, lblInverterACPower, lblInverterID,
                      lblInverterStatus, lblInverterPowerTrack, lblInverterTemperature,
                      lblInverterKWH, lblInverterModel, lblPatroling})
      l->clear();
    // Set before the signal, so a directly connected slot already sees the flag when the bars move
    // to 100.
    sel_.bPowerBarPreset = true;
    if (!sel_.bPowerKeyAdjust) emit powerBarsMoved(100);
    sel_.CurSelNum.clear();
    emit selectionCaption(LangText(state_, Txt::SelectedNumber));
  }
  ShowPlantSummary();
}

}  // namespace qzm
