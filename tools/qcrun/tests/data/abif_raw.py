# Decompresses an ABIF trace to the given path and prints what an independent reader finds in it:
# "DATAn count values..." for channels 1 to 4, then "PBAS1 bases".
import gzip
import sys

from Bio import SeqIO

source, target = sys.argv[1], sys.argv[2]
with gzip.open(source, "rb") as f:
    raw = f.read()
with open(target, "wb") as f:
    f.write(raw)
with open(target, "rb") as f:
    record = SeqIO.read(f, "abi")
items = record.annotations["abif_raw"]
for n in range(1, 5):
    values = items["DATA%d" % n]
    print("DATA%d %d %s" % (n, len(values), " ".join(str(v) for v in values)))
bases = items["PBAS1"]
print("PBAS1 %s" % (bases.decode() if isinstance(bases, bytes) else bases))
