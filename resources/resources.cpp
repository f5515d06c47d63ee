// The pictures are compiled into this library; nothing else lives here.
