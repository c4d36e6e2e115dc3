#include "PersistentRecord.h"
