#pragma once

// How long the login lets the first load of the lists run before it expects the sales list
// (milliseconds), growing with the number of sales records: 100 below 100 records up to 3500
// from 4000 records on.
int firstLoadWaitMs(int salesRecordCount);
