#version 410 core

// One point per circle, in UI units.
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 time; // start, stop (microseconds; stop 0 while held)
layout(location = 3) in float size;

out vec2 gPosition;
out vec4 gColor;
out vec2 gTime;
out float gSize;

void main()
{
	gPosition = position;
	gColor = color;
	gTime = time;
	gSize = size;
	gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
}
