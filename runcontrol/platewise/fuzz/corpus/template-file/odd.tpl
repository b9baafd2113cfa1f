no tab
		X	A	B
A01.NAMES	keep
