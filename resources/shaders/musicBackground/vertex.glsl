#version 410 core

// The glow's box: left, top, right, bottom in UI units divided by 2560.
layout(location = 0) in vec4 bbox;

out vec4 gBox;

void main()
{
	gBox = bbox;
	gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
}
