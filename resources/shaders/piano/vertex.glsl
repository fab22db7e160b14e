#version 410 core

// One point per key of the drawn keyboard, in window pixels (y down).
layout(location = 0) in vec4 position;      // x, y of the top-left corner, width, height
layout(location = 1) in vec4 blackPosition; // left notch end, left depth, right notch start, right depth
layout(location = 2) in vec3 color;         // base colour
layout(location = 3) in vec4 pcolor;        // pressed colour, strike time (microseconds); zero when up

out vec4 gPosition;
out vec4 gBlackPosition;
out vec3 gColor;
out vec4 gPressedColor;

void main()
{
	gPosition = position;
	gBlackPosition = blackPosition;
	gColor = color;
	gPressedColor = pcolor;
	gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
}
