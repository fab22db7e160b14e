#version 410 core

// The background's box as one point: (left, top, right, bottom) in UI units
// divided by 1600, y down.
layout(location = 0) in vec4 bbox;

out vec4 vBox;

void main()
{
	vBox = bbox;
	gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
}
