// GoogleTest and GoogleMock, the largest headers of every test source.
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>
