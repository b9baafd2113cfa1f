// AbifReadersTest.cpp -- placeholder
