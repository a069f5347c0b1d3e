#include "GraphData.h"
#include <gtest/gtest.h>
