// The signal as host code receives it: a 1x1 struct with 19 fields, always
// in this order and with these classes:
//    1 DataID       int32 1x1          11 SampleDims  int32 1xN (1x0 if none)
//    2 RunID        int32 1x1          12 PortIndex   int32 1x1; 0x0 when -1
//    3 RootSource   char               13 Channel     int32 1xN
//    4 TimeSource   char               14 Vorn        char
//    5 DataSource   char               15 LineColor   double 1x3
//    6 DataValues   timeseries         16 LineDashed  char
//    7 BlockSource  char               17 MetaData    as attached
//    8 ModelSource  char               18 ParentID    int32 1x1 (0: none)
//    9 SignalLabel  char               19 rootDataSrc char
//   10 TimeDim      int32 1x1
// Texts are char rows (an empty text gives an empty char array). DataValues
// and MetaData share the data of the arrays the repository keeps; values
// kept in the data file are read back into a new timeseries object.
// Built by Data::toStruct (signal_record.h).
#pragma once

namespace zeb {

// The number of fields of the signal struct and their names, in order.
const int kSignalStructFieldCount = 19;
extern const char* const kSignalStructFields[kSignalStructFieldCount];

}  // namespace zeb
