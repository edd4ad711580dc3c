# Compresses one file into a gzip stream: cmake -DIN=file -DOUT=file.gz -P GzipFile.cmake
file(ARCHIVE_CREATE OUTPUT "${OUT}" PATHS "${IN}" FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
