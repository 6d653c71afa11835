/*
 * Turns a setup menu key into an edit form over the live configuration, system, tolerance, servo,
 * position, barcode and PLC-display records. Constexpr builders lay out tables of fields, and a
 * SetupScreen joins such a table to its title, help topic and, for two of them, a check of the
 * edited copies. RunRecordScreen looks the key up in kRecordScreens, calls that row's function for
 * the records and their file writers, and passes screen and records to RunSetupScreen. A field
 * knows its value only as a byte offset and a record index, so a table, its screen and its record
 * list must agree on record type and order.
 */
#include "cycle/setup/setup_screens_records.h"

#include <cstddef>
#include <string>
#include <vector>

#include "cycle/setup/setup_menu.h"
#include "cycle/setup/setup_screens.h"
#include "platform/pascal/format.h"
#include "platform/pascal/le_int.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "services/message_boxes.h"

namespace cycle {

using services::ComponentConfig;
using services::ConfigRecordType;
using services::VariantText;

namespace {

// ---- building the tables -------------------------------------------------------------------

constexpr SetupField Flag(VariantText name, std::size_t offset) {
  // Picture, range and texts keep their defaults, as an off/on value needs none of them.
  return {.name = name, .kind = SetupKind::OffOn, .offset = uint16_t(offset)};
}
// With low and high left at 0 the field has no range. A range that matters must therefore be
// passed here or set by NotNegative.
constexpr SetupField Number(VariantText name, SetupKind kind, std::size_t offset,
                            std::string_view picture, double low = 0, double high = 0) {
  return {.name = name,
          .kind = kind,
          .offset = uint16_t(offset),
          .picture = picture,
          .low = low,
          .high = high};
}
// The field keeps the address of texts, not a copy, so the ValueTexts must outlive every table
// that names it. The constants at namespace scope do; a temporary would leave a dangling pointer.
constexpr SetupField Choice(VariantText name, std::size_t offset, const ValueTexts& texts) {
  return {.name = name, .kind = SetupKind::Choice, .offset = uint16_t(offset), .texts = &texts};
}
// length is the number of characters, the n of String[n], without the length byte that a Pascal
// string stores in front of them. Offsets and strides have to count that byte as well.
constexpr SetupField Text(VariantText name, std::size_t offset, int length) {
  return {
      .name = name, .kind = SetupKind::Text, .offset = uint16_t(offset), .length = uint8_t(length)};
}
// No offset is set, since a heading reads nothing from a record; count only says how many column
// numbers follow the name.
constexpr SetupField Heading(VariantText name, int count) {
  return {.name = name, .kind = SetupKind::Heading, .count = uint8_t(count)};
}
// The line holds one value of each of `count` items, `stride` bytes apart.
constexpr SetupField Each(SetupField f, int count, std::size_t stride) {
  // f is a copy, so the builders can be nested in one initializer: Each(NotNegative(Number(...)),
  // 6, stride) changes the same description step by step. count must fit a byte and stride 16
  // bits, as the casts would cut off anything larger.
  f.count = uint8_t(count);
  f.stride = uint16_t(stride);
  return f;
}
// The index counts the records in the order the screen's records function returns them. Fields not
// wrapped here belong to record 0.
constexpr SetupField InRecord(SetupField f, int record) {
  f.record = uint8_t(record);
  return f;
}

// The largest value a number picture shows: "999.99" shows 999.99.
constexpr double PictureMax(std::string_view picture) {
  // whole grows tenfold for each 9 before the point and last shrinks tenfold for each 9 after it.
  // "999.99" gives 1000 - 0.01 = 999.99; without a point last stays 1, so "999" gives 1000 - 1 =
  // 999.
  double whole = 1, last = 1;
  bool decimals = false;
  for (char c : picture) {
    if (c == '.') decimals = true;
    // Characters other than 9 add no digit; the point only switches the counting to decimals.
    if (c != '9') continue;
    if (decimals)
      last /= 10;
    else
      whole *= 10;
  }
  return whole - last;
}
// A value the cycle cannot use below 0; 0 stays, as a record read from no file holds it.
constexpr SetupField NotNegative(SetupField f) {
  f.low = 0;
  // The upper limit is needed even though only the lower one matters, because a range of (0, 0)
  // means no range at all. The picture must therefore hold at least one 9: an empty one gives 1 -
  // 1 = 0 and the lower limit would be lost too.
  f.high = PictureMax(f.picture);
  return f;
}

constexpr VariantText kComponent = {"Component", "Componente"};
constexpr VariantText kHead = {"Head", "Cabezal"};
constexpr VariantText kActsFromNextEsc = {"These settings act from the next Esc.",
                                          "Estos ajustes valen desde el proximo Esc."};

// The flow mode is also the flow-counter cards' channel mode, set when they are started.
constexpr VariantText kFlowModesActFromNextEsc = {
    "The flow modes act on the cards from the next Esc.",
    "Los modos de caudal valen en las tarjetas desde el proximo Esc."};

// The help topic follows from the menu key, so renumbering a key in SetupMenuKey also moves its
// screen to another help topic.
constexpr uint16_t Topic(SetupMenuKey key) {
  return uint16_t(kSetupHelpTopicBase + key);
}

// ---- value texts -----------------------------------------------------------------------------

constexpr VariantText kFlowModeTexts[] = {{"Frequenc", "Frequenc"}, {"  Period", "  Period"}};
constexpr ValueTexts kFlowMode = {kFlowModeTexts, 1};  // any other value is a period
// The shorter names carry leading spaces up to eight characters, which lines them up at the right
// and fits the nine-character columns of the component table.
constexpr VariantText kDosingTexts[] = {{"    Pump", "   Bomba"}, {"Cylinder", "Cilindro"}};
// others stays -1 here, so a stored value of 2 or more shows as "-" and is not passed off as one
// of the two names.
constexpr ValueTexts kDosing = {kDosingTexts};
constexpr VariantText kMouldEntryTexts[] = {{"Constant flow", "Caudal const."},
                                            {"Constant shottime", "Tiempo constante "}};
constexpr ValueTexts kMouldEntry = {kMouldEntryTexts};
constexpr VariantText kProtocolTexts[] = {{"   3964R", "   3964R"}, {"SINEC L1", "SINEC L1"}};
constexpr ValueTexts kProtocol = {kProtocolTexts};
// Only the value 1 enables the page.
constexpr VariantText kPlcPageTexts[] = {{"Off", "Off"}, {"On", "On"}};
constexpr ValueTexts kPlcPage = {kPlcPageTexts, 0};
constexpr VariantText kTemperatureInputTexts[] = {{"RTD", "RTD"}, {"ANA", "ANA"}};
// A stored value above 1 is shown as ANA, the same as 1.
constexpr ValueTexts kTemperatureInput = {kTemperatureInputTexts, 1};
constexpr VariantText kPrintModeTexts[] = {{"No print", "S/imprim"},
                                           {"Errors only", "Solo error."},
                                           {"After closing MK", "Despues cerrarMK"},
                                           {"Profiles", "Config. "}};
constexpr ValueTexts kPrintMode = {kPrintModeTexts};
constexpr VariantText kCodingTexts[] = {
    {"BCD", "BCD"}, {"Word", "Palabra"}, {"Word/10", "Palabra/10"}};
// Values 0 to 2 have a name; a larger one shows as "-".
constexpr ValueTexts kCoding = {kCodingTexts};

// ---- the configuration -------------------------------------------------------------------

constexpr std::size_t Component(std::size_t field) {
  // Gives the offset of a member within the first element of the Components array. Each then adds
  // kComponentStride for every further column, so the two are used together.
  return offsetof(ConfigRecordType, Components) + field;
}
constexpr std::size_t kComponentStride = sizeof(ComponentConfig);

// Six columns start at 26 and lie 9 apart, at 26, 35, 44, 53, 62 and 71. A name of 8 characters
// thus leaves one column free before the next. Every line takes its first value from the first
// component and steps by the size of a whole ComponentConfig.
constexpr SetupField kComponentsFields[] = {
    Heading(kComponent, 6),
    Each(Text({"Name", "Nombre"}, Component(offsetof(ComponentConfig, Name)), 8), 6,
         kComponentStride),
    Each(Flag({"Flow measured", "Caudal medido"},
              Component(offsetof(ComponentConfig, FlowMeasured))),
         6, kComponentStride),
    Each(Flag({"Pressure measured", "Presion medida"},
              Component(offsetof(ComponentConfig, PressureMeasured))),
         6, kComponentStride),
    Each(Flag({"Temperature measured", "Temperatura medida"},
              Component(offsetof(ComponentConfig, TemperatureMeasured))),
         6, kComponentStride),
    Each(Flag({"Regulated", "Regulado"}, Component(offsetof(ComponentConfig, Regulated))), 6,
         kComponentStride),
    Each(Choice({"Flow mode", "Modo de caudal"}, Component(offsetof(ComponentConfig, FlowMode)),
                kFlowMode),
         6, kComponentStride),
    Each(Choice({"Pump or cylinder", "Bomba o cilindro"},
                Component(offsetof(ComponentConfig, SetupBytes)), kDosing),
         6, kComponentStride),
};

// The screen title is the widest value: 40 characters from the default column 36 reach column 75.
constexpr SetupField kDisplayFields[] = {
    Flag({"Total shot counter shown", "Contador total visible"},
         offsetof(ConfigRecordType, ShowTotalShotCounter)),
    Text({"Screen title", "Titulo de pantalla"}, offsetof(ConfigRecordType, ScreenTitle), 40),
    Flag({"Robot number shown", "Numero de robot visible"},
         offsetof(ConfigRecordType, ShowRobotNumber)),
    Flag({"Special field shown", "Campo especial visible"},
         offsetof(ConfigRecordType, ShowSpecialField)),
    Flag({"Status line shown", "Linea de estado visible"},
         offsetof(ConfigRecordType, StatusLineShown)),
    Text({"Special-field label", "Nombre del campo especial"},
         offsetof(ConfigRecordType, SpecialFieldLabel), 16),
};

// The two head open times are neighbouring Real6 values, the second found by adding the size of
// one. Their range starts at 0.01, so a time of 0 lies outside it. The Word values have five
// digits because a Word reaches 65535, and the Byte interval has three because a byte reaches 255.
constexpr SetupField kCycleFields[] = {
    Flag({"Multi-shot moulds", "Moldes multicolada"}, offsetof(ConfigRecordType, MultiShotMoulds)),
    Flag({"Preset counters kept", "Contadores de preseleccion"},
         offsetof(ConfigRecordType, PresetCountersKept)),
    Choice({"Mould entry", "Entrada de moldes"}, offsetof(ConfigRecordType, SetupByte198),
           kMouldEntry),
    Number({"Alarm passes before shot end", "Pasadas con alarma hasta fin"}, SetupKind::Word,
           offsetof(ConfigRecordType, AlarmPassesBeforeShotEnd), "99999"),
    Flag({"Day log on", "Registro diario"}, offsetof(ConfigRecordType, DayLogOn)),
    Number({"Idle time (s)", "Tiempo de inactividad (s)"}, SetupKind::Word,
           offsetof(ConfigRecordType, IdleTimeSeconds), "99999"),
    Flag({"Control log on", "Registro de control"}, offsetof(ConfigRecordType, ControlLogOn)),
    Flag({"Idle alarm on", "Alarma de inactividad"}, offsetof(ConfigRecordType, IdleAlarmOn)),
    Number({"Idle-alarm time (s)", "Tiempo alarma inactividad (s)"}, SetupKind::Word,
           offsetof(ConfigRecordType, IdleAlarmSeconds), "99999"),
    Number({"Head 1 open time (s)", "Tiempo apertura cabezal 1 (s)"}, SetupKind::Real,
           offsetof(ConfigRecordType, HeadOpenTimeout), "99.99", 0.01, 99.99),
    Number({"Head 2 open time (s)", "Tiempo apertura cabezal 2 (s)"}, SetupKind::Real,
           offsetof(ConfigRecordType, HeadOpenTimeout) + sizeof(platform::Real6), "99.99", 0.01,
           99.99),
    Flag({"Regulate while head closes", "Regular al cerrar cabezal"},
         offsetof(ConfigRecordType, RegulateWhileHeadCloses)),
    Flag({"Extra mould counters", "Contadores extra por molde"},
         offsetof(ConfigRecordType, ExtraMouldCounters)),
    Flag({"Positions from multi-pos. table", "Posiciones de tabla multipos."},
         offsetof(ConfigRecordType, PositionTableFromMultiPosition)),
    Flag({"Pause before next shot", "Pausa antes de la colada"},
         offsetof(ConfigRecordType, PauseBeforeNextShot)),
    Number({"Control-log interval (ticks)", "Intervalo reg. control (ticks)"}, SetupKind::Byte,
           offsetof(ConfigRecordType, ControlLogInterval), "999"),
};

// The event images' data block and word lie in the PLC configuration (record 1).
constexpr std::size_t kPlcImageBlockByte = 0, kPlcImageWordByte = 1;
// 214 + 10 + 31 = 255, the highest number a byte can hold. A start word of 215 would put the end
// of the message image at 256.
constexpr double kLastPlcImageWord = 214;  // the message image ends at word + 10 + 31

// The last two lines edit the second record, the PLC configuration, and all others the first.
// Their offsets count from the start of their own record, so without InRecord they would fall on
// the first two bytes of ConfigRecord.
constexpr SetupField kPlcFields[] = {
    Flag({"PLC present", "PLC presente"}, offsetof(ConfigRecordType, PlcPresent)),
    Flag({"Mould temperature 1 from PLC", "Temp. de molde 1 del PLC"},
         offsetof(ConfigRecordType, MouldTemperature1FromPlc)),
    Flag({"Mould temperature 2 from PLC", "Temp. de molde 2 del PLC"},
         offsetof(ConfigRecordType, MouldTemperature2FromPlc)),
    Choice({"Protocol", "Protocolo"}, offsetof(ConfigRecordType, PlcProtocol), kProtocol),
    Choice({"PLC display page (F4)", "Pagina PLC (F4)"}, offsetof(ConfigRecordType, PlcDisplayPage),
           kPlcPage),
    Flag({"Barcode from PLC", "Codigo de barras del PLC"},
         offsetof(ConfigRecordType, BarcodeFromPlc)),
    Number({"Data block, sent telegrams", "Bloque de datos, envios"}, SetupKind::Byte,
           offsetof(ConfigRecordType, PlcSendBlock), "999"),
    Number({"Data block, position, cycle end", "Bloque de datos, posicion, fin"}, SetupKind::Byte,
           offsetof(ConfigRecordType, PlcPositionBlock), "999"),
    Number({"Data block, mould name, barcode", "Bloque de datos, nombre, codigo"}, SetupKind::Byte,
           offsetof(ConfigRecordType, PlcMouldNameBlock), "999"),
    Flag({"F4 page, first variant", "Pagina F4, primera variante"},
         offsetof(ConfigRecordType, F4PageVariant)),
    Flag({"Mould name from PLC", "Nombre de molde del PLC"},
         offsetof(ConfigRecordType, MouldNameFromPlc)),
    Flag({"PLC on COM1", "PLC en COM1"}, offsetof(ConfigRecordType, PlcOnCom1)),
    InRecord(Number({"Event images: data block", "Imagenes eventos: bloque datos"}, SetupKind::Byte,
                    kPlcImageBlockByte, "999"),
             1),
    InRecord(Number({"Event images: word", "Imagenes eventos: palabra"}, SetupKind::Byte,
                    kPlcImageWordByte, "999", 0, kLastPlcImageWord),
             1),
};

// The sample counts have a range of 2 to 64, so neither 0 nor 1 is accepted as an average. The two
// flow-card parameters have no range of their own; three digits cover the 255 of a byte.
constexpr SetupField kCardsFields[] = {
    Number({"Samples averaged, channels 0-3", "Muestras promedio, canales 0-3"}, SetupKind::Byte,
           offsetof(ConfigRecordType, SamplesChannels0To3), "99", 2, 64),
    Number({"Samples averaged, channels 4-7", "Muestras promedio, canales 4-7"}, SetupKind::Byte,
           offsetof(ConfigRecordType, SamplesChannels4To7), "99", 2, 64),
    Number({"Flow-card parameter 20h", "Parametro tarjeta caudal 20h"}, SetupKind::Byte,
           offsetof(ConfigRecordType, FlowCardParameter20), "999"),
    Flag({"Flow-counter card 2 present", "Tarjeta de caudal 2 presente"},
         offsetof(ConfigRecordType, FlowCard2Present)),
    Number({"Flow-card parameter 22h", "Parametro tarjeta caudal 22h"}, SetupKind::Byte,
           offsetof(ConfigRecordType, FlowCardParameter22), "999"),
    Choice({"Temperature input", "Entrada de temperatura"},
           offsetof(ConfigRecordType, TemperatureInput), kTemperatureInput),
};

// The offsets are 16-bit values stored side by side, so the stride is 2 bytes and not the size of
// a component block.
constexpr std::size_t kOffsetStride = sizeof(int16_t);
// AnalogOffsets holds six temperature offsets followed by six pressure offsets. The second line
// therefore starts 6 * 2 = 12 bytes after the first. The picture has six places so that -32768
// fits with its sign.
constexpr SetupField kAnalogFields[] = {
    Heading(kComponent, 6),
    Each(Number({"Temperature offset", "Offset de temperatura"}, SetupKind::Integer,
                offsetof(ConfigRecordType, AnalogOffsets), "999999"),
         6, kOffsetStride),
    Each(Number({"Pressure offset", "Offset de presion"}, SetupKind::Integer,
                offsetof(ConfigRecordType, AnalogOffsets) + 6 * kOffsetStride, "999999"),
         6, kOffsetStride),
};

// ---- the machine constants -------------------------------------------------------------------

using services::SystemRecordType;
constexpr std::size_t kRealStride = sizeof(platform::Real6);

// The second heading restarts the column numbers: the lines above it hold six values, one a
// component, and the three below it two, one a head. The head times have no range, so a correction
// can be entered below 0 to shorten a time as well as lengthen it.
constexpr SetupField kSystemFields[] = {
    Heading(kComponent, 6),
    // A mass per volume, which every shot record carries for the readers of the day log.
    Each(NotNegative(Number({"Density", "Densidad"}, SetupKind::Real,
                            offsetof(SystemRecordType, Density), "9999.999")),
         6, kRealStride),
    // Below 0 every flow reads negative: the shot weight falls under its alarm band and the
    // regulator drives the set flow to its top.
    Each(NotNegative(Number({"Flow-counter factor", "Factor contador caudal"}, SetupKind::Real,
                            offsetof(SystemRecordType, FlowCounterFactor), "9999.999")),
         6, kRealStride),
    Heading(kHead, 2),
    Each(Number({"Time offset (s)", "Offset de tiempo (s)"}, SetupKind::Real,
                offsetof(SystemRecordType, HeadTimeOffset), "999.999"),
         2, kRealStride),
    Each(Number({"Timer correction (s)", "Correccion temporiz. (s)"}, SetupKind::Real,
                offsetof(SystemRecordType, HeadTimerCorrection), "999.999"),
         2, kRealStride),
    Each(Number({"Preset correction (s)", "Correccion presel. (s)"}, SetupKind::Real,
                offsetof(SystemRecordType, HeadPresetCorrection), "999.999"),
         2, kRealStride),
    Choice({"Print mode", "Modo de impresion"}, offsetof(SystemRecordType, PrintMode), kPrintMode),
};

using services::ToleranceRecordType;
// A band is the set value plus and minus the tolerance: below 0 the high limit lies under the
// low one and every measured value raises the band's alarm or warning.
constexpr SetupField Tolerance(VariantText name, std::size_t offset) {
  // The picture also sets the upper limit, 999.99. With a shot time set to 10 s, a tolerance of 2
  // gives a band from 8 to 12, while -2 would turn it round to 12 and 8, which no value can meet.
  return NotNegative(Number(name, SetupKind::Real, offset, "999.99"));
}

// Only the set temperature has a value for each component; every tolerance is a single value for
// the whole record. The temperature takes an explicit limit of 6553.5 because NotNegative would
// allow all that its picture shows, 9999.9. The filter interval runs from 1 to 10, so 0 cannot
// stand for "no interval".
constexpr SetupField kToleranceFields[] = {
    Heading(kComponent, 6),
    Each(Number({"Set temperature (C)", "Temperatura consigna (C)"}, SetupKind::Real,
                offsetof(ToleranceRecordType, SetTemperature), "9999.9", 0, 6553.5),
         6, kRealStride),
    Tolerance({"Flow alarm tolerance %", "Tol. alarma caudal %"},
              offsetof(ToleranceRecordType, FlowAlarmTolerance)),
    Tolerance({"Pressure alarm tolerance %", "Tol. alarma presion %"},
              offsetof(ToleranceRecordType, PressureAlarmTolerance)),
    Tolerance({"Mould-temp. alarm tol. %", "Tol. alarma temp. molde %"},
              offsetof(ToleranceRecordType, MouldTemperatureAlarmTolerance)),
    Tolerance({"Temperature alarm tol. %", "Tol. alarma temperatura %"},
              offsetof(ToleranceRecordType, TemperatureAlarmTolerance)),
    Tolerance({"Shot-time tolerance (s)", "Tol. tiempo de colada (s)"},
              offsetof(ToleranceRecordType, ShotTimeTolerance)),
    Tolerance({"Weight alarm tolerance %", "Tol. alarma peso %"},
              offsetof(ToleranceRecordType, WeightAlarmTolerance)),
    Tolerance({"Weight warning tol. %", "Tol. aviso peso %"},
              offsetof(ToleranceRecordType, WeightWarningTolerance)),
    Tolerance({"Flow warning tolerance %", "Tol. aviso caudal %"},
              offsetof(ToleranceRecordType, FlowWarningTolerance)),
    Tolerance({"Pressure warning tol. %", "Tol. aviso presion %"},
              offsetof(ToleranceRecordType, PressureWarningTolerance)),
    Tolerance({"Mould-temp. warning tol. %", "Tol. aviso temp. molde %"},
              offsetof(ToleranceRecordType, MouldTemperatureWarningTolerance)),
    Tolerance({"Temperature warning tol. %", "Tol. aviso temperatura %"},
              offsetof(ToleranceRecordType, TemperatureWarningTolerance)),
    Number({"Filter interval (weeks)", "Intervalo filtro (semanas)"}, SetupKind::Byte,
           offsetof(ToleranceRecordType, SetupValue126), "99", 1, 10),
};

using services::ServoBlock;
// Works as Component does, for the servo record: the offset of a ServoBlock member in the first
// element of its Components array.
constexpr std::size_t Servo(std::size_t field) {
  return offsetof(services::ServoParametersType, Components) + field;
}
constexpr SetupField PerServo(VariantText name, SetupKind kind, std::size_t field,
                              std::string_view picture, bool notNegative = false) {
  // Number comes first because NotNegative derives the upper limit from the picture already in the
  // field. Each then repeats the finished field over the six blocks, keeping the same range for
  // every column.
  const SetupField f = Number(name, kind, Servo(field), picture);
  return Each(notNegative ? NotNegative(f) : f, 6, sizeof(ServoBlock));
}

// The regulator range of a component: a set flow above the maximum or below the minimum
// stops the cycle before its shot (a maximum below 0 stops every one). The delays, the DAC
// values and the offset may lie below 0: the regulator takes a delay below 0 as none and
// clamps a DAC value to 0.
constexpr SetupField kServoFields[] = {
    Heading(kComponent, 6),
    PerServo({"Minimum flow", "Caudal minimo"}, SetupKind::Real, offsetof(ServoBlock, MinimumFlow),
             "9999.99"),
    PerServo({"Maximum flow", "Caudal maximo"}, SetupKind::Real, offsetof(ServoBlock, MaximumFlow),
             "9999.99", true),
    PerServo({"DAC value, no flow", "Valor DAC sin caudal"}, SetupKind::LongInt,
             offsetof(ServoBlock, DacNoFlow), "99999999"),
    PerServo({"DAC value after reset", "Valor DAC tras reset"}, SetupKind::LongInt,
             offsetof(ServoBlock, DacAfterReset), "99999999"),
    PerServo({"First-step delay (s)", "Retardo primer paso (s)"}, SetupKind::Real,
             offsetof(ServoBlock, FirstStepDelay), "999.99"),
    PerServo({"Step interval (s)", "Intervalo de pasos (s)"}, SetupKind::Real,
             offsetof(ServoBlock, StepInterval), "999.99"),
    // Below 0 a higher set flow is put out as a lower DAC value (0 at the least): the output
    // runs against the flow it is set to.
    PerServo({"DAC per flow unit", "DAC por unidad caudal"}, SetupKind::Real,
             offsetof(ServoBlock, DacPerFlowUnit), "9999.999", true),
    PerServo({"DAC offset", "Offset DAC"}, SetupKind::Real, offsetof(ServoBlock, DacOffset),
             "99999.99"),
    // Below 0 each correction moves the DAC value away from the set flow, to 0 or to the top.
    PerServo({"Regulator gain", "Ganancia regulador"}, SetupKind::Real,
             offsetof(ServoBlock, RegulatorGain), "999.9999", true),
};

// The fixed parts of the message of CheckServoRanges, kept apart so that the component number and
// the two flows can be put between them in either language.
struct ServoTexts {
  VariantText component, minimum, above;
};
const ServoTexts kServoTexts = {{"Component ", "Componente "},
                                {": minimum flow ", ": caudal minimo "},
                                {" above maximum flow ", " mayor que caudal maximo "}};

// Every set flow of a component whose minimum lies above its maximum is out of its range.
bool CheckServoRanges(const SetupCopies& copies, std::string& message) {
  // copies[0] is the servo record, the only one this screen edits. Reading the bytes as the record
  // type holds because Record sizes the copy with sizeof of that same type.
  const auto& servo = *reinterpret_cast<const services::ServoParametersType*>(copies[0].data());
  for (int k = 1; k <= 6; ++k) {
    const ServoBlock& b = servo.Components[k];
    // Equal limits pass, so a record with both flows at 0 can be saved. The comparison stands here
    // and not in the field table because a field's range is a pair of constants and cannot refer
    // to another value.
    if (b.MinimumFlow <= b.MaximumFlow) continue;
    // For component 2 with limits 120 and 100 the text is "Component 2: minimum flow 120.00 above
    // maximum flow 100.00".
    message = std::string(kServoTexts.component()) + platform::IntStr(k) +
              std::string(kServoTexts.minimum()) + platform::RealStr(b.MinimumFlow, 0, 2) +
              std::string(kServoTexts.above()) + platform::RealStr(b.MaximumFlow, 0, 2);
    // The first component that fails ends the check; a second one is reported only at the next
    // attempt to save.
    return false;
  }
  return true;
}

// ---- the tables of the setup screens ---------------------------------------------------------

using services::MultiPositionEntry;
// The upper limit of both position and mould numbers. It is a double because the range of a
// SetupField is.
constexpr double kLastMould = 1999;
// The mould of position 255 is mould 255 (the cycle's own number for it).
constexpr uint16_t kPosition255 = 255;

// Position 0 lies within the range on purpose: AskSharedPositions passes over such an entry, so
// any number of them can stand in the table without a question.
constexpr SetupField kMultiPositionFields[] = {
    Number({"Position", "Posicion"}, SetupKind::Word, offsetof(MultiPositionEntry, Position),
           "9999", 0, kLastMould),
    Number({"Mould", "Molde"}, SetupKind::Word, offsetof(MultiPositionEntry, Mould), "9999", 0,
           kLastMould),
    Text({"Text", "Texto"}, offsetof(MultiPositionEntry, SetupBytes), 24),
};

constexpr VariantText kPosition255Refused = {"Position 255 takes only mould 255",
                                             "La posicion 255 solo admite el molde 255"};

// Refuses position 255 with any other mould, 0 included, while mould 255 at another position
// passes. It runs before AskSharedPositions, so by then all entries for position 255 name the same
// mould and cannot conflict.
bool CheckMultiPositions(const SetupCopies& copies, std::string& message) {
  const auto& table = *reinterpret_cast<const services::MultiPositionTableType*>(copies[0].data());
  // The bounds 1 to 40 match the entry count of kMultiPosition; a change to the size of the table
  // has to reach both, and the loops of AskSharedPositions.
  for (int i = 1; i <= 40; ++i)
    if (table[i].Position == kPosition255 && table[i].Mould != kPosition255) {
      message = std::string(kPosition255Refused());
      return false;
    }
  return true;
}

// The fixed parts of the question of AskSharedPositions, in the order they are joined around the
// position, the entry and the mould.
struct PositionTexts {
  VariantText position, alsoEntry, mould, save;
};
const PositionTexts kPositionTexts = {{"Position ", "La posicion "},
                                      {" is also entry ", " es tambien la entrada "},
                                      {", mould ", ", molde "},
                                      {". Save (Y/N)?", ". Guardar (S/N)?"}};

// A position an entry was given that another entry holds for another mould: the later entry
// of the two gives the position its mould, so the operator is asked before the save.
std::string AskSharedPositions(const SetupCopies& copies, std::span<const SetupRecord> records) {
  using services::MultiPositionTableType;
  // table is the edited copy and stored the live record. The question is put before SaveCopy runs,
  // so stored still holds the values from before the edit and shows which entries were changed.
  const auto& table = *reinterpret_cast<const MultiPositionTableType*>(copies[0].data());
  const auto& stored = *static_cast<const MultiPositionTableType*>(records[0].data);
  for (int i = 1; i <= 40; ++i) {
    const MultiPositionEntry& e = table[i];
    // Entries at position 0 are skipped, and so are those whose position and mould are both as
    // stored. A conflict that was already saved is therefore not asked about again, and a change
    // of the text alone asks nothing.
    if (e.Position == 0 || (e.Position == stored[i].Position && e.Mould == stored[i].Mould))
      continue;
    // The search covers the whole table and not just the later entries, since the changed entry
    // may stand before or after the one it conflicts with.
    for (int j = 1; j <= 40; ++j) {
      // Two entries that give a position the same mould are no conflict, whichever of them the
      // cycle uses.
      if (j == i || table[j].Position != e.Position || table[j].Mould == e.Mould) continue;
      // If entry 5 is set to position 12, mould 300, while entry 9 holds position 12, mould 340,
      // the text is "Position 12 is also entry 9, mould 340. Save (Y/N)?". Only the first conflict
      // found is named; Y saves the table with any others in it too.
      return std::string(kPositionTexts.position()) + platform::IntStr(e.Position) +
             std::string(kPositionTexts.alsoEntry()) + platform::IntStr(j) +
             std::string(kPositionTexts.mould()) + platform::IntStr(table[j].Mould) +
             std::string(kPositionTexts.save());
    }
  }
  // An empty text lets the save go ahead without a question.
  return "";
}

// The size of one stored text, used as the step from one row of the screen to the next.
constexpr std::size_t kBarcodeText = sizeof(platform::PString<15>);
// The lists are stored one after the other, 21 texts each. With 16 bytes for a String[15] and its
// length byte, a list takes 336 bytes and List 3 starts at byte 672.
constexpr std::size_t kBarcodeList = 21 * kBarcodeText;
// The columns are the lists and the rows the texts within them, so row 2 of List 3 lies at 2 *
// kBarcodeList + 2 * kBarcodeText. The 21 in kBarcodeList must equal the entry count of kBarcodes,
// or the last rows would run into the next list or stay out of reach.
constexpr SetupField kBarcodeFields[] = {
    Text({"List 1", "Lista 1"}, 0 * kBarcodeList, 15),
    Text({"List 2", "Lista 2"}, 1 * kBarcodeList, 15),
    Text({"List 3", "Lista 3"}, 2 * kBarcodeList, 15),
    Text({"List 4", "Lista 4"}, 3 * kBarcodeList, 15),
};

// The bytes of a PLC display definition that the PLC display page reads.
constexpr std::size_t kDisplayLabel = 0, kDisplayUnit = 21, kDisplayDecimals = 28;
// The label takes bytes 0 to 20, a length byte and 20 characters, and the unit bytes 21 to 27, a
// length byte and 6 characters, which leaves the decimals at 28. A longer text length here would
// write over the value behind it.
constexpr SetupField kPlcDisplayFields[] = {
    Text({"Label", "Texto"}, kDisplayLabel, 20),
    Text({"Unit", "Unidad"}, kDisplayUnit, 6),
    Number({"Decimals", "Decimales"}, SetupKind::Byte, kDisplayDecimals, "9", 0, 3),
    Choice({"Coding", "Codificacion"}, offsetof(services::PlcDisplayDefinition, Coding), kCoding),
};

// ---- the screens -----------------------------------------------------------------------------

const SetupScreen kComponents = {.header = {" Components ", " Componentes "},
                                 .topic = Topic(KeyComponents),
                                 .fields = kComponentsFields,
                                 .valueColumn = 26,
                                 .note = kFlowModesActFromNextEsc};
// No right is given here or in the other screens of this table, so all of them ask for the
// default, UserRight::Setup.
const SetupScreen kDisplay = {
    .header = {" Display ", " Pantalla "}, .topic = Topic(KeyDisplay), .fields = kDisplayFields};
const SetupScreen kCycle = {.header = {" Cycle and logs ", " Ciclo y registros "},
                            .topic = Topic(KeyCycleAndLogs),
                            .fields = kCycleFields};
const SetupScreen kPlc = {.header = {" PLC ", " PLC "},
                          .topic = Topic(KeyPlc),
                          .fields = kPlcFields,
                          .note = kActsFromNextEsc};
const SetupScreen kCards = {.header = {" Cards and inputs ", " Tarjetas y entradas "},
                            .topic = Topic(KeyCardsAndInputs),
                            .fields = kCardsFields,
                            .note = kActsFromNextEsc};
const SetupScreen kAnalog = {.header = {" Analog offsets ", " Offsets analogicos "},
                             .topic = Topic(KeyAnalogOffsets),
                             .fields = kAnalogFields,
                             .valueColumn = 26,
                             .note = kActsFromNextEsc};
const SetupScreen kSystem = {.header = {" System constants ", " Constantes del sistema "},
                             .topic = Topic(KeySystemConstants),
                             .fields = kSystemFields,
                             .valueColumn = 26};
// The labels run to 26 characters, so the values start at column 30 and lie 8 apart: six
// temperatures stand at 30, 38, 46, 54, 62 and 70.
const SetupScreen kTolerances = {.header = {" Tolerances ", " Tolerancias "},
                                 .topic = Topic(KeyTolerances),
                                 .fields = kToleranceFields,
                                 .valueColumn = 30,
                                 .columnWidth = 8};
// The check is needed on top of the field ranges, which look at one value at a time and cannot see
// a minimum above its maximum.
const SetupScreen kServo = {.header = {" Servo parameters ", " Parametros servo "},
                            .topic = Topic(KeyServoParameters),
                            .fields = kServoFields,
                            .valueColumn = 26,
                            .check = CheckServoRanges};
// The 40 entries fill two pages of 20. On saving, the check can refuse the table outright; only a
// table that passes it gets the question, which the operator may answer with Y.
const SetupScreen kMultiPosition = {.header = {" Multi-position table ", " Tabla multiposicion "},
                                    .topic = Topic(KeyMultiPositionTable),
                                    .fields = kMultiPositionFields,
                                    .layout = SetupLayout::Entries,
                                    .entries = 40,
                                    .entryStride = sizeof(MultiPositionEntry),
                                    .perPage = 20,
                                    .check = CheckMultiPositions,
                                    .question = AskSharedPositions};
// Rows are numbered from 0, so the 21 texts show as 0 to 20, all on one page.
const SetupScreen kBarcodes = {.header = {" Barcode texts ", " Textos codigo barras "},
                               .topic = Topic(KeyBarcodeTexts),
                               .fields = kBarcodeFields,
                               .layout = SetupLayout::Entries,
                               .entries = 21,
                               .entryStride = kBarcodeText,
                               .firstNumber = 0,
                               .perPage = 21};
// The 11 definitions are numbered 1 to 11, as firstNumber keeps its default, and fit one page.
const SetupScreen kPlcDisplays = {.header = {" PLC displays ", " Pantallas PLC "},
                                  .topic = Topic(KeyPlcDisplays),
                                  .fields = kPlcDisplayFields,
                                  .layout = SetupLayout::Entries,
                                  .entries = 11,
                                  .entryStride = sizeof(services::PlcDisplayDefinition),
                                  .perPage = 11};

// The size comes from the type of the argument, so the record itself must be passed. A pointer
// would compile too, but then only the bytes of the pointer would be copied and edited.
template <class T>
SetupRecord Record(T& table, void (*write)()) {
  return {&table, sizeof(T), write};
}

SetupRecord Config() {
  return Record(services::ConfigRecord, services::WriteConfigFile);
}

using Records = std::vector<SetupRecord>;
// A function, so that it fits the records member of RecordScreen beside the lambdas of the other
// rows.
Records ConfigOnly() {
  return {Config()};
}

// The screen of each menu item and the records it edits.
struct RecordScreen {
  SetupMenuKey key;
  // A reference to one of the constants above, which exist for the whole run; the row does not
  // copy the screen.
  const SetupScreen& screen;
  // Called when the screen is opened, not when the table is built, because the multi-position
  // table has to be obtained before its address can be used.
  Records (*records)();
};
// The order of the rows has no effect, as RunRecordScreen compares keys. Each row must pair a
// screen with the record types its field offsets were taken from; the compiler cannot tell when
// they differ.
const RecordScreen kRecordScreens[] = {
    {KeyComponents, kComponents, ConfigOnly},
    {KeyDisplay, kDisplay, ConfigOnly},
    {KeyCycleAndLogs, kCycle, ConfigOnly},
    {KeyPlc, kPlc,
     [] {
       // The order counts: the configuration is record 0 and the PLC configuration record 1, as
       // the InRecord lines of kPlcFields expect. Swapped, every field would edit bytes of the
       // wrong record.
       return Records{Config(), Record(services::PlcConfigRecord, services::WritePlcConfigFile)};
     }},
    {KeyCardsAndInputs, kCards, ConfigOnly},
    {KeyAnalogOffsets, kAnalog, ConfigOnly},
    {KeySystemConstants, kSystem,
     [] { return Records{Record(services::SystemRecord, services::WriteSystemFile)}; }},
    {KeyTolerances, kTolerances,
     [] { return Records{Record(services::ToleranceRecord, services::WriteToleranceFile)}; }},
    {KeyServoParameters, kServo,
     [] { return Records{Record(services::ServoParameters, services::WriteServoFile)}; }},
    {KeyMultiPositionTable, kMultiPosition,
     [] {
       // Must come before the next line, which dereferences the table pointer.
       if (!services::TakeMultiPositionTable()) services::FatalOutOfMemory();
       // The pointer is dereferenced so that Record sees the table type and takes the size of all
       // its entries.
       return Records{Record(*services::MultiPositionTable, services::WriteMultiPositionFile)};
     }},
    {KeyBarcodeTexts, kBarcodes,
     [] { return Records{Record(services::BarcodeTextTable, services::WriteBarcodeTextFile)}; }},
    {KeyPlcDisplays, kPlcDisplays,
     [] { return Records{Record(services::PlcDisplayDefinitions, WriteSideConfigFile)}; }},
};

}  // namespace

// Writes all display definitions as one block from the global table. Like the other writers it
// takes no argument, so SaveCopy has to put the edited copy back into the table before it calls
// this.
void WriteSideConfigFile() {
  services::WriteRecordFile("SideConf.dat", &services::PlcDisplayDefinitions,
                            sizeof(services::PlcDisplayDefinitions));
}

// The result says whether the key belongs to a record screen, not whether anything was saved; what
// RunSetupScreen returns is dropped.
bool RunRecordScreen(uint16_t menuKey) {
  for (const RecordScreen& r : kRecordScreens) {
    if (r.key != menuKey) continue;
    // The records function runs only for the matching row, so the multi-position table is not
    // requested for any other screen. The vector it returns is a temporary that lives until the
    // call ends, which covers the span RunSetupScreen works on.
    RunSetupScreen(r.screen, r.records());
    return true;
  }
  // No row has this key: no screen was opened and no record touched.
  return false;
}

}  // namespace cycle
